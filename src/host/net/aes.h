#pragma once
// The content and traffic cipher: AES in CBC mode with PKCS#7 padding, on OpenSSL. The key is the password's
// bytes as they are (16, 24 or 32 bytes select AES-128, -192 or -256) and the IV the initialisation vector's
// bytes (16); there is no key derivation. An empty password or initialisation vector selects the default of
// the build settings (aesKey, aesIv), which are secrets: no message ever shows a key or an IV. The salt is
// accepted and ignored everywhere. Cipher failures (a key or IV of the wrong length, a wrong key, damaged or
// truncated data) throw std::runtime_error; bad Base64 throws std::invalid_argument.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/common/bytes.h"

namespace Common::Utils {

class AES {
 public:
  // UTF-8 bytes of the text -> EncryptToBytes -> standard Base64.
  static std::string Encrypt(std::string_view plainText, std::string_view password = {}, std::string_view salt = {},
                             std::string_view initialVector = {});
  static Bytes EncryptToBytes(std::span<const uint8_t> plainTextBytes, std::string_view password = {},
                              std::string_view salt = {}, std::string_view initialVector = {});

  // Every space becomes "+" (undoing URL decoding), then Base64 decoding, DecryptToByte, UTF-8 (ill-formed
  // sequences become U+FFFD) and the removal of trailing NUL characters.
  static std::string Decrypt(std::string_view cipherText, std::string_view password = {}, std::string_view salt = {},
                             std::string_view initialVector = {});
  // The inverse of EncryptToBytes.
  static Bytes DecryptToByte(std::span<const uint8_t> cipherTextBytes, std::string_view password = {},
                             std::string_view salt = {}, std::string_view initialVector = {});
  // Decrypts the text's own bytes.
  static Bytes DecryptToByteByString(std::string_view cipherText, std::string_view password = {},
                                     std::string_view salt = {}, std::string_view initialVector = {});
  // Decrypts the file's bytes with the defaults; a file that cannot be read throws std::system_error.
  static Bytes DecryptToByteByFile(const std::string& filePath);
};

}  // namespace Common::Utils
