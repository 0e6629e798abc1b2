/*
 * Computes MD5 digests through OpenSSL's EVP interface and returns them as hexadecimal text. Each
 * digest has its own context, made by NewContext, fed with bytes and closed by Finish, so calls
 * share no state. A failed open, read or update makes OfFile return nothing, but a failure in
 * NewContext or Finish throws there too, as it does for bytes and text.
 */
#include "host/net/md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>

namespace Common::Utils {
namespace {

struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

Ctx NewContext() {
  Ctx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5: the digest is not available");
  }
  return ctx;
}

std::string Finish(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx, digest, &len) != 1) throw std::runtime_error("MD5: digest failed");
  static constexpr char kHex[] = "0123456789abcdef";
  // MD5 yields 16 bytes, so 32 digits; a byte 0xA7 is written as a (high four bits), then 7.
  std::string out(len * 2, '0');
  for (unsigned i = 0; i < len; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace

std::string MD5::OfBytes(std::span<const uint8_t> bytes) {
  Ctx ctx = NewContext();
  if (EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) throw std::runtime_error("MD5: digest failed");
  return Finish(ctx.get());
}

std::string MD5::OfText(std::string_view text) {
  return OfBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> MD5::OfFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // Closes the descriptor on the early returns and also when NewContext or Finish throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  Ctx ctx = NewContext();
  // Small files (catalogs, hash files) are read in one go without a megabyte cleared for them first.
  struct stat st {};
  size_t size = 1 << 20;
  // A 10-byte file gets a 4096-byte buffer and a 5 MiB file gets 1 MiB, which also stays the size
  // when fstat fails.
  if (::fstat(fd, &st) == 0 && st.st_size >= 0) size = std::clamp<size_t>(static_cast<size_t>(st.st_size) + 1, 4096, size);
  const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(size);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.get(), size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    if (EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n)) != 1) return std::nullopt;
  }
  return Finish(ctx.get());
}

}  // namespace Common::Utils
