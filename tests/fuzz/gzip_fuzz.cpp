// Fuzz target: GZipHelper::DecompressString on arbitrary bytes; damage must end in std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "host/net/gzip_helper.h"
#include "host/common/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const std::string text = Common::Utils::GZipHelper::DecompressString(std::span<const uint8_t>(data, size));
    if (!Common::Utils::Utf8::IsValid(text)) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
