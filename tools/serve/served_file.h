#pragma once
// A file below the served folder: finding it from a request path without ever leaving the folder, and
// the validators a client resumes or revalidates with.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hearth::serve {

struct ServedFile {
  std::filesystem::path path;
  uint64_t size = 0;
  std::string etag;          // strong: size and modification time
  std::string lastModified;  // HTTP date
};

enum class Lookup { Found, Missing, Refused };

// `requestPath` is the decoded path of the request. A ".." segment, a NUL, or a link that resolves to
// somewhere outside `root` (canonical) is Refused; anything that is not a regular file is Missing.
Lookup FindServedFile(const std::filesystem::path& root, std::string_view requestPath, ServedFile& out);

std::string ContentTypeFor(const std::filesystem::path& path);

}  // namespace hearth::serve
