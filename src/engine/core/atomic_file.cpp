#include "engine/core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace engine {

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  namespace fs = std::filesystem;
  auto fail = [error](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path temp = target;
  temp += ".tmp" + std::to_string(rng() % 1000000000ull);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(std::string(std::strerror(errno)) + ": " + temp.string());
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string msg = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return fail(msg + ": " + temp.string());
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string msg = std::strerror(errno);
    ::unlink(temp.c_str());
    return fail(msg + ": " + temp.string());
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    std::string msg = std::strerror(errno);
    ::unlink(temp.c_str());
    return fail(msg + ": " + path);
  }
  return true;
}

}  // namespace engine
