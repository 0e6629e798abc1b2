// Skeleton atlases: any text reads as an atlas whose regions lie on their pages, or gives an error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/skeleton/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto atlas = engine::skeleton::ReadAtlas(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.atlas", error);
  if (!atlas) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (auto& r : atlas->regions) {
    const auto& page = atlas->pages.at(static_cast<size_t>(r.page));
    if (r.x < 0 || r.y < 0 || r.x + r.packedWidth() > page.width || r.y + r.packedHeight() > page.height) std::abort();
  }
  return 0;
}
