// The --device profile: any bytes apply or are refused with a message; the screen stays usable.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/options.h"
#include "engine/core/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Screen::SetSize(1080, 1920);
  std::string error;
  if (hearth::app::ApplyDeviceProfileText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", error)) {
    if (engine::Screen::width() <= 0 || engine::Screen::height() <= 0) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
