// settings.json of the app package: any bytes load as settings or are refused with a message; what
// loads is always in range.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/common/build_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game::BuildSettings::Set(Game::BuildSettings{});
  std::string error;
  if (Game::BuildSettings::LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
    const auto& s = Game::BuildSettings::Current();
    if (s.lzmaOffset < 1 || s.lzmaOffset > 255 || s.aesIv.size() != 16) std::abort();
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
