#include "serve/envelope_cipher.h"

#include "host/net/aes.h"

namespace hearth::serve {

// The host's own cipher, keyed by the build settings, so server and client always agree.
std::string EncryptEnvelope(std::string_view json) { return Common::Utils::AES::Encrypt(json); }

std::optional<std::string> DecryptEnvelope(std::string_view base64) {
  try {
    return Common::Utils::AES::Decrypt(base64);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace hearth::serve
