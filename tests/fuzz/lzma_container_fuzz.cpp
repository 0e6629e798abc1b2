// Fuzz target: DecompressMemoryZMA on arbitrary bytes. A damaged container must end in LzmaError, nothing else.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/common/build_settings.h"
#include "host/net/lzma_container.h"
#include "host/net/lzma_sdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool configured = [] {
    // A smaller limit keeps each input fast; the checks are the same as with the default.
    Game::BuildSettings s = Game::BuildSettings::Current();
    s.lzmaMaxSize = 16u << 20;
    Game::BuildSettings::Set(s);
    return true;
  }();
  (void)configured;
  try {
    const auto out = LZMASDK::DecompressMemoryZMA(std::span<const uint8_t>(data, size));
    if (out.size() > Game::BuildSettings::Current().lzmaMaxSize) __builtin_trap();
  } catch (const Common::Utils::Lzma::LzmaError&) {
  }
  return 0;
}
