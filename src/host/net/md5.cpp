/*
 * Computes MD5 digests with nettle, for bytes, text or a file read in pieces. Each way feeds a
 * context of its own, and Finish turns it into text.
 */
#include "host/net/md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <nettle/md5.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace Common::Utils {
namespace {

std::string Finish(md5_ctx& ctx) {
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&ctx, MD5_DIGEST_SIZE, digest);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(MD5_DIGEST_SIZE * 2, '0');
  for (unsigned i = 0; i < MD5_DIGEST_SIZE; ++i) {
    // The high half of the byte comes first: 0x3f is written as "3" then "f".
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace

std::string MD5::OfBytes(std::span<const uint8_t> bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, bytes.size(), bytes.data());
  return Finish(ctx);
}

std::string MD5::OfText(std::string_view text) {
  return OfBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> MD5::OfFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Closes the descriptor on each way out, including the early return after a read error.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  md5_ctx ctx;
  md5_init(&ctx);
  // Small files (catalogs, hash files) are read in one go without a megabyte cleared for them first.
  struct stat st {};
  size_t size = 1 << 20;
  // A 100-byte file gets the 4,096 minimum, one of 10,000 bytes gets 10,001, and large files stay
  // at 1 MiB. The size only shapes the buffer: reading goes on until the end, even if the file
  // grew.
  if (::fstat(fd, &st) == 0 && st.st_size >= 0) size = std::clamp<size_t>(static_cast<size_t>(st.st_size) + 1, 4096, size);
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    md5_update(&ctx, static_cast<size_t>(n), buffer.get());
  }
  return Finish(ctx);
}

}  // namespace Common::Utils
