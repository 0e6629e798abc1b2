// Fuzz target: AES::Decrypt (the input as Base64 text) and AES::DecryptToByte (the input as cipher bytes).
// Bad Base64 must end in std::invalid_argument, bad cipher text in std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

#include "host/net/aes.h"
#include "host/common/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Common::Utils::AES;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::string plain = AES::Decrypt(text);
    if (!Common::Utils::Utf8::IsValid(plain)) __builtin_trap();
    if (!plain.empty() && plain.back() == '\0') __builtin_trap();
  } catch (const std::invalid_argument&) {
  } catch (const std::runtime_error&) {
  }
  try {
    const auto bytes = AES::DecryptToByte(std::span<const uint8_t>(data, size));
    if (bytes.size() > size) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
