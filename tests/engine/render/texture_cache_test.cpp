// Converted textures: one per texture and tint, reused, dropped with their texture, and bounded when a
// colour animates through a new tint every frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/texture.h"
#include "engine/render/texture_cache.h"

namespace {

using engine::Color;
using engine::Texture;
using engine::TextureCache;

std::unique_ptr<Texture> Solid(int side) {
  return std::make_unique<Texture>(side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 255));
}

TEST(TextureCache, ReusedPerTintDroppedWithTheTextureAndBounded) {
  TextureCache cache;
  auto a = Solid(8);
  cache.Sweep();
  cairo_pattern_t* white = cache.Get(a.get(), Color{1, 1, 1, 1});
  EXPECT_EQ(cache.Get(a.get(), Color{1, 1, 1, 0.2f}), white) << "alpha is applied when drawing, not converted";
  EXPECT_NE(cache.Get(a.get(), Color{1, 0, 0, 1}), white);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.Get(nullptr, Color{1, 1, 1, 1}), cache.Placeholder());

  // A colour fading over many frames: the cache keeps to its budget, and the tint in use stays.
  for (int frame = 0; frame < 3 * static_cast<int>(TextureCache::kMaxEntries); ++frame) {
    cache.Sweep();
    cache.Get(a.get(), Color{1, 1, 1, 1});
    cache.Get(a.get(), Color{float(frame % 256) / 255, float(frame / 256) / 255, 0.5f, 1});
    ASSERT_LE(cache.size(), TextureCache::kMaxEntries + 2) << "frame " << frame;
  }
  EXPECT_EQ(cache.Get(a.get(), Color{1, 1, 1, 1}), white) << "used every frame, never evicted";

  a.reset();
  cache.Sweep();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
