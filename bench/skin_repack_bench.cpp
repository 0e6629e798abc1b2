// Repacking a skin of 40 regions into one page, against copying the same pixels once.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "engine/skeleton/skin_repack.h"

// Builds a 1024 x 1024 source page holding 40 regions, wraps each region in an attachment of one
// skin, then times repacking that skin against a row-by-row copy of the same region pixels. Both
// timed bodies read the same atlas, so the printed ratio relates the repack to the bare cost of
// moving its pixels.
int main() {
  using namespace hearth::bench;
  using namespace engine::skeleton;
  constexpr int kRegions = 40, kSide = 96, kPage = 1024;
  auto atlas = std::make_shared<Atlas>();
  auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(kPage) * kPage * 4);
  for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = static_cast<uint8_t>(i * 31);
  atlas->pages.push_back({"src.png", kPage, kPage, pixels});
  for (int i = 0; i < kRegions; ++i) {
    AtlasRegion r;
    r.name = "r" + std::to_string(i);
    // Ten 96-pixel columns fit the page (960 of 1024), and the sizes vary within their cells:
    // region 13 sits at (288, 96) and is 72 x 86.
    r.x = (i % 10) * kSide, r.y = (i / 10) * kSide, r.width = kSide - (i % 5) * 8, r.height = kSide - (i % 3) * 10;
    r.originalWidth = r.width, r.originalHeight = r.height;
    atlas->regions.push_back(r);
  }
  Skin skin("parts");
  for (int i = 0; i < kRegions; ++i) {
    auto a = std::make_shared<RegionAttachment>("a" + std::to_string(i));
    // Points into the vector, so the regions must all be added before this loop; a later push_back
    // could reallocate and leave the pointers dangling.
    a->region = &atlas->regions[static_cast<size_t>(i)];
    a->atlas = atlas;
    skin.SetAttachment(i, a->name, a);
  }
  SkinRepacker repacker;
  std::vector<uint8_t> copy(pixels->size());
  std::string error;
  size_t bytes = 0;
  for (auto& r : atlas->regions) bytes += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
  const PairTimes t = BestOf3Pair(
      [&] {
        for (auto& r : atlas->regions)
          for (int row = 0; row < r.height; ++row)
            std::memcpy(copy.data() + (static_cast<size_t>(r.y + row) * kPage + static_cast<size_t>(r.x)) * 4,
                        pixels->data() + (static_cast<size_t>(r.y + row) * kPage + static_cast<size_t>(r.x)) * 4,
                        static_cast<size_t>(r.width) * 4);
      },
      [&] {
        if (!repacker.Repack(skin, RepackSettings{}, true, error).skin) throw std::runtime_error(error);
      });
  std::printf("skin_repack: %d regions, %zu pixel bytes; repack %.3f ms, copying the pixels once %.3f ms, ratio %.1f\n",
              kRegions, bytes, t.ours * 1e3, t.peer * 1e3, t.ours / t.peer);
  return 0;
}
