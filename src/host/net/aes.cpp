/*
 * Encrypts and decrypts byte arrays, texts and files with AES in CBC mode and PKCS#7 padding,
 * using Nettle for the block work. The entry points, whole buffers and files alike, end up in one
 * CipherRun: its constructor settles key and initialisation vector, Update takes the input in
 * pieces of any size and in stream order, and Finish deals with the padding and hands over the
 * output. The text forms only add Base64 and UTF-8 conversion around that. A run carries its
 * chaining state and its output from call to call, so it serves one message and Finish comes once,
 * at the end.
 */
#include "host/net/aes.h"

#include <fcntl.h>
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error("AES: " + why); }

constexpr size_t kBlock = AES_BLOCK_SIZE;

// The expanded key of one direction and the block function that uses it (AES-128, -192 or -256).
class BlockCipher {
 public:
  // The key length alone picks the variant: 24 bytes, for example, fill a192 and select the
  // AES-192 function. Key schedule, union member and block function must stay matched in each
  // case, because the block function reads the union as the type it was instantiated for.
  BlockCipher(std::string_view key, bool encrypt) {
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    switch (key.size()) {
      case 16:
        // Nettle prepares different round keys for each direction, so a schedule set for
        // encryption cannot serve the decrypt function.
        encrypt ? aes128_set_encrypt_key(&keys_.a128, k) : aes128_set_decrypt_key(&keys_.a128, k);
        block_ = encrypt ? Block<aes128_ctx, aes128_encrypt> : Block<aes128_ctx, aes128_decrypt>;
        break;
      case 24:
        encrypt ? aes192_set_encrypt_key(&keys_.a192, k) : aes192_set_decrypt_key(&keys_.a192, k);
        block_ = encrypt ? Block<aes192_ctx, aes192_encrypt> : Block<aes192_ctx, aes192_decrypt>;
        break;
      case 32:
        encrypt ? aes256_set_encrypt_key(&keys_.a256, k) : aes256_set_decrypt_key(&keys_.a256, k);
        block_ = encrypt ? Block<aes256_ctx, aes256_encrypt> : Block<aes256_ctx, aes256_decrypt>;
        break;
      default:  // never shows the key itself, only its length
        // Fail does not return, so a constructed object has a block function and block_ stays null
        // in no finished one.
        Fail("the key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
    }
  }
  const void* keys() const { return &keys_; }
  nettle_cipher_func* block() const { return block_; }

 private:
  // Gives each typed Nettle function the untyped signature that the CBC routines call. Casting the
  // function pointer instead would mean calling it through a type it does not have, which is
  // undefined.
  template <typename Ctx, void (*F)(const Ctx*, size_t, uint8_t*, const uint8_t*)>
  static void Block(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    F(static_cast<const Ctx*>(ctx), length, dst, src);
  }
  // The members share one address, so keys() can pass the union itself whichever variant was set
  // up.
  union {
    aes128_ctx a128;
    aes192_ctx a192;
    aes256_ctx a256;
  } keys_;
  nettle_cipher_func* block_ = nullptr;
};

// The result is a view of whichever argument was chosen, so that string must outlive its use.
std::string_view KeyOrSetting(std::string_view given, const std::string& setting) {
  return given.empty() ? std::string_view(setting) : given;
}

// One encryption or decryption (CBC, PKCS#7 padding) into one output array, fed in pieces. A decryption
// holds its last whole block back until the end, since that block carries the padding.
class CipherRun {
 public:
  // The output gets one block more than the expected input because padding adds 1 to 16 bytes: 20
  // bytes encrypt to 32, and 16 bytes also to 32. With a correct estimate Emit need not grow the
  // array.
  CipherRun(std::string_view password, std::string_view initialVector, bool encrypt, size_t expectedInput)
      : cipher_(KeyOrSetting(password, Game::BuildSettings::Current().aesKey), encrypt),
        encrypt_(encrypt),
        out_(NewLargeBytes(expectedInput + kBlock)) {
    const std::string_view iv = KeyOrSetting(initialVector, Game::BuildSettings::Current().aesIv);
    if (iv.size() != kBlock) Fail("the initialisation vector must be 16 bytes, not " + std::to_string(iv.size()));
    // A private copy is needed because the CBC calls overwrite it as they go.
    std::memcpy(iv_, iv.data(), kBlock);
  }

  // Between calls an encryption holds 0 to 15 bytes in pending_, while a decryption that has seen
  // input holds 1 to 16. Finish relies on both ranges.
  void Update(const uint8_t* data, size_t size) {
    if (size == 0) return;  // an empty input may come with no pointer at all
    inputTotal_ += size;
    if (pendingLength_ > 0) {  // complete the block a previous piece started
      const size_t take = std::min(size, kBlock - pendingLength_);
      std::memcpy(pending_ + pendingLength_, data, take);
      pendingLength_ += take;
      data += take;
      size -= take;
      // A decryption that fills the block with nothing left over keeps it, since it may be the
      // last one. It is emitted only once a later byte proves otherwise.
      if (pendingLength_ < kBlock || (!encrypt_ && size == 0)) return;
      Emit(pending_, kBlock);
      pendingLength_ = 0;
    }
    size_t blocks = size / kBlock, rest = size % kBlock;
    // When decrypting 48 bytes in one piece, blocks goes from 3 to 2 and rest from 0 to 16, so 32
    // bytes are emitted and the last block waits.
    if (!encrypt_ && blocks > 0 && rest == 0) {
      --blocks;
      rest = kBlock;
    }
    if (blocks > 0) Emit(data, blocks * kBlock);
    std::memcpy(pending_, data + blocks * kBlock, rest);
    pendingLength_ = rest;
  }

  Bytes Finish() {
    if (encrypt_) {
      // The pad is 1 to 16 and serves as both value and count. With 4 bytes pending, 12 bytes of
      // value 12 follow; with none pending, a whole block of 16s is added, so even an empty input
      // gives one block.
      const auto pad = static_cast<uint8_t>(kBlock - pendingLength_);
      std::memset(pending_ + pendingLength_, pad, pad);
      Emit(pending_, kBlock);
    } else {
      // Once this check passes, Update's hold-back guarantees that pending_ contains exactly one
      // whole block, which makes the Emit below and the read of the last output byte valid.
      if (inputTotal_ == 0 || inputTotal_ % kBlock != 0) {
        Fail("the cipher text is " + std::to_string(inputTotal_) + " bytes, not a whole number of 16-byte blocks");
      }
      Emit(pending_, kBlock);
      const uint8_t pad = out_[used_ - 1];
      bool good = pad >= 1 && pad <= kBlock;
      // All pad bytes must agree: an ending of 3, 3, 3 loses three bytes, while 3, 2, 3 fails at
      // the second step. As pad is at most 16 and a block was just emitted, the index cannot run
      // below zero.
      for (size_t i = 1; good && i <= pad; ++i) good = out_[used_ - i] == pad;
      if (!good) Fail("bad padding after decryption (wrong key or initialisation vector, or damaged data)");
      used_ -= pad;
    }
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  // Takes whole blocks only. Growth at least doubles the array, to keep copying rare over many
  // pieces, unless one piece needs more: from size 16 with used_ at 0, a piece of 1048560 bytes
  // makes it 1048576.
  void Emit(const uint8_t* in, size_t length) {
    if (out_.size() - used_ < length) out_.resize(std::max(out_.size() * 2, used_ + length + kBlock));
    // Both calls leave the last cipher text block in iv_, so the next piece continues the chain as
    // if the input had come in one go.
    if (encrypt_) cbc_encrypt(cipher_.keys(), cipher_.block(), kBlock, iv_, length, out_.data() + used_, in);
    else cbc_decrypt(cipher_.keys(), cipher_.block(), kBlock, iv_, length, out_.data() + used_, in);
    used_ += length;
  }

  BlockCipher cipher_;
  bool encrypt_;
  uint8_t iv_[kBlock];
  uint8_t pending_[kBlock];
  size_t pendingLength_ = 0;
  Bytes out_;
  // Bytes of out_ already written; what lies beyond is spare room that Finish cuts off.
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
  // The result must stay in a named variable, because view points into it until the UTF-8 decoding
  // is done.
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
  // Closes the descriptor on each way out, including the exceptions thrown below and by the
  // cipher.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) throw std::system_error(errno, std::generic_category(), "cannot read " + filePath);
  // Opening a directory for reading succeeds on Linux, so it has to be turned away here.
  if (S_ISDIR(st.st_mode)) throw std::system_error(EISDIR, std::generic_category(), "cannot read " + filePath);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The file streams through a small buffer straight into the one output array.
  CipherRun run({}, {}, false, S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
  std::vector<uint8_t> buffer(1u << 20);
  for (;;) {
    // A read may return fewer bytes than asked for and end in the middle of a block; Update joins
    // the parts.
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read " + filePath);
    }
    // An empty file arrives here at once, and Finish then throws because no cipher text came in.
    if (n == 0) break;
    run.Update(buffer.data(), static_cast<size_t>(n));
  }
  return run.Finish();
}

}  // namespace Common::Utils
