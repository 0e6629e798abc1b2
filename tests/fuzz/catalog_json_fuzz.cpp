// Fuzz target: a content catalog and a runtime settings record from any text. Bad input must end in
// std::runtime_error naming what is wrong.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/assets/locator.h"
#include "engine/assets/runtime_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    auto map = engine::LocationMap::FromCatalogJson(text);
    for (auto& [key, locs] : map->locations())
      for (auto& l : locs)
        for (auto& d : l->dependencies())
          if (!d) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  try {
    engine::RuntimeSettings::Parse(text);
  } catch (const std::runtime_error&) {
  }
  return 0;
}
