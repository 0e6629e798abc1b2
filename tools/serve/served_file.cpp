/*
 * Maps a request path to a regular file below the root and derives its ETag, date and content
 * type. The path text is checked first, then the resolved location, since a link passes the text
 * check. `out` is filled only for Found, and `root` must be canonical, because the two locations
 * are compared as path text.
 */
#include "serve/served_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>


namespace hearth::serve {

namespace fs = std::filesystem;

Lookup FindServedFile(const fs::path& root, std::string_view requestPath, ServedFile& out) {
  if (requestPath.empty() || requestPath.front() != '/') return Lookup::Refused;
  if (requestPath.find('\0') != std::string_view::npos || requestPath.find('\\') != std::string_view::npos)
    return Lookup::Refused;
  fs::path relative;
  size_t start = 1;
  while (start <= requestPath.size()) {
    size_t end = requestPath.find('/', start);
    if (end == std::string_view::npos) end = requestPath.size();
    std::string_view segment = requestPath.substr(start, end - start);
    if (segment == "..") return Lookup::Refused;
    // Segments hold no slash, so none can be absolute and replace what has been joined so far;
    // "/a/./b/" becomes "a/b".
    if (!segment.empty() && segment != ".") relative /= fs::path(std::string(segment));
    start = end + 1;
  }
  if (relative.empty()) return Lookup::Missing;
  std::error_code ec;
  fs::path resolved = fs::canonical(root / relative, ec);
  if (ec) return Lookup::Missing;
  // Links may point anywhere: what counts is where the path ends up.
  auto rel = resolved.lexically_relative(root);
  // With root /srv, a link to /srv2/x gives "../srv2/x" and is refused, where a plain string
  // prefix test would pass it.
  if (rel.empty() || *rel.begin() == "..") return Lookup::Refused;
  struct stat st{};
  if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Lookup::Missing;
  out.path = resolved;
  out.size = static_cast<uint64_t>(st.st_size);
  auto mtimeNs = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  char tag[64];
  // In hex: 1024 bytes modified one second after the epoch give "400-3b9aca00", quotes included.
  std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(out.size),
                static_cast<unsigned long long>(mtimeNs));
  out.etag = tag;
  std::time_t t = st.st_mtim.tv_sec;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  out.lastModified = date;
  return Lookup::Found;
}

std::string ContentTypeFor(const fs::path& path) {
  std::string ext = path.extension().string();
  // Case counts, and only the last extension: "a.json.hash" is plain text, "A.JSON" a byte stream.
  if (ext == ".json") return "application/json";
  if (ext == ".txt" || ext == ".hash") return "text/plain";
  if (ext == ".html") return "text/html";
  if (ext == ".png") return "image/png";
  return "application/octet-stream";
}

}  // namespace hearth::serve
