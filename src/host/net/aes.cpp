#include "host/net/aes.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <memory>
#include <vector>
#include <stdexcept>
#include <system_error>

#include "host/common/build_settings.h"
#include "host/common/base64.h"
#include "host/net/large_buffer.h"
#include "host/common/utf8.h"

namespace Common::Utils {
namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error("AES: " + why); }

// Never shows the key itself, only its length.
const EVP_CIPHER* CipherFor(size_t keyLength) {
  switch (keyLength) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: Fail("the key must be 16, 24 or 32 bytes, not " + std::to_string(keyLength));
  }
}

Ctx Start(std::string_view password, std::string_view initialVector, bool encrypt) {
  const auto& settings = Game::BuildSettings::Current();
  const std::string_view key = password.empty() ? std::string_view(settings.aesKey) : password;
  const std::string_view iv = initialVector.empty() ? std::string_view(settings.aesIv) : initialVector;
  const EVP_CIPHER* cipher = CipherFor(key.size());
  if (iv.size() != 16) Fail("the initialisation vector must be 16 bytes, not " + std::to_string(iv.size()));
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) Fail("out of memory");
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) Fail("cannot set up the cipher");
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  return ctx;
}

// One encryption or decryption into one output array, fed in pieces (EVP lengths are int).
class CipherRun {
 public:
  CipherRun(std::string_view password, std::string_view initialVector, bool encrypt, size_t expectedInput)
      : ctx_(Start(password, initialVector, encrypt)), encrypt_(encrypt), out_(NewLargeBytes(expectedInput + 16)) {}

  void Update(const uint8_t* data, size_t size) {
    constexpr size_t kPiece = 1u << 30;
    while (size > 0) {
      const size_t piece = std::min(kPiece, size);
      if (out_.size() - used_ < piece + 16) out_.resize(std::max(out_.size() * 2, used_ + piece + 16));
      int n = 0;
      if (EVP_CipherUpdate(ctx_.get(), out_.data() + used_, &n, data, static_cast<int>(piece)) != 1) {
        Fail(encrypt_ ? "encryption failed" : "decryption failed");
      }
      used_ += static_cast<size_t>(n);
      inputTotal_ += piece;
      data += piece;
      size -= piece;
    }
  }

  Bytes Finish() {
    if (out_.size() - used_ < 16) out_.resize(used_ + 16);
    int n = 0;
    if (EVP_CipherFinal_ex(ctx_.get(), out_.data() + used_, &n) != 1) {
      if (encrypt_) Fail("encryption failed");
      if (inputTotal_ == 0 || inputTotal_ % 16 != 0) {
        Fail("the cipher text is " + std::to_string(inputTotal_) + " bytes, not a whole number of 16-byte blocks");
      }
      Fail("bad padding after decryption (wrong key or initialisation vector, or damaged data)");
    }
    used_ += static_cast<size_t>(n);
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  Ctx ctx_;
  bool encrypt_;
  Bytes out_;
  size_t used_ = 0;
  size_t inputTotal_ = 0;
};

Bytes Run(std::string_view password, std::string_view initialVector, bool encrypt, std::span<const uint8_t> input) {
  CipherRun run(password, initialVector, encrypt, input.size());
  run.Update(input.data(), input.size());
  return run.Finish();
}

}  // namespace

std::string AES::Encrypt(std::string_view plainText, std::string_view password, std::string_view salt,
                         std::string_view initialVector) {
  const auto bytes = EncryptToBytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(plainText.data()), plainText.size()), password, salt,
      initialVector);
  return Base64::Encode(bytes);
}

Bytes AES::EncryptToBytes(std::span<const uint8_t> plainTextBytes, std::string_view password, std::string_view,
                          std::string_view initialVector) {
  return Run(password, initialVector, true, plainTextBytes);
}

std::string AES::Decrypt(std::string_view cipherText, std::string_view password, std::string_view salt,
                         std::string_view initialVector) {
  std::string text(cipherText);
  for (char& c : text) {
    if (c == ' ') c = '+';
  }
  const Bytes plain = DecryptToByte(Base64::Decode(text), password, salt, initialVector);
  std::string_view view(reinterpret_cast<const char*>(plain.data()), plain.size());
  std::string decoded = Utf8::Decode(view);
  while (!decoded.empty() && decoded.back() == '\0') decoded.pop_back();
  return decoded;
}

Bytes AES::DecryptToByte(std::span<const uint8_t> cipherTextBytes, std::string_view password, std::string_view,
                         std::string_view initialVector) {
  return Run(password, initialVector, false, cipherTextBytes);
}

Bytes AES::DecryptToByteByString(std::string_view cipherText, std::string_view password, std::string_view salt,
                                 std::string_view initialVector) {
  return DecryptToByte(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(cipherText.data()), cipherText.size()), password,
      salt, initialVector);
}

Bytes AES::DecryptToByteByFile(const std::string& filePath) {
  const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + filePath);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) throw std::system_error(errno, std::generic_category(), "cannot read " + filePath);
  if (S_ISDIR(st.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "cannot read " + filePath);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The file streams through a small buffer straight into the one output array.
  CipherRun run({}, {}, false, S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
  std::vector<uint8_t> buffer(1u << 20);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read " + filePath);
    }
    if (n == 0) break;
    run.Update(buffer.data(), static_cast<size_t>(n));
  }
  return run.Finish();
}

}  // namespace Common::Utils
