/*
 * Reads a file in 64 KiB blocks into a string, turning each failure it detects into a message.
 */
#include "engine/core/file_read.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace engine {

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string& error) {
  out.clear();
  std::error_code ec;
  // Tested first because fopen can open a folder for reading on Linux, and only the read would
  // then fail.
  if (std::filesystem::is_directory(path, ec)) {
    error = path.string() + " is a folder, not a file";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  // Sized up front: growing a string chunk by chunk copies a large file several times over.
  struct stat st {};
  // The size is only a hint: reading goes on until fread returns 0, so a file that grew or reports
  // size 0 is still read to its end.
  if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  const int err = errno;
  std::fclose(f);
  if (failed) {
    out.clear();
    error = "cannot read " + path.string() + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace engine
