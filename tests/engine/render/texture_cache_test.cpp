// Device textures: one upload per texture whatever it is tinted with, reused, dropped with their texture,
// bounded when many textures pass through, and a texture larger than the device allows refused with its
// size and the limit (drawn as the placeholder).
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/texture.h"
#include "engine/render/render_device.h"
#include "engine/render/texture_cache.h"
#include "support/log_capture.h"

namespace {

using engine::Texture;
using engine::TextureCache;
using engine::TextureId;

std::unique_ptr<Texture> Solid(int w, int h = -1) {
  if (h < 0) h = w;
  return std::make_unique<Texture>(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4, 255));
}

std::unique_ptr<engine::RenderDevice> Device() {
  std::string error;
  auto device = engine::CreateGlesDevice(engine::CreateHeadlessContext(error), error);
  EXPECT_TRUE(device) << error;
  return device;
}

TEST(TextureCache, OneUploadPerTextureDroppedWithItAndBounded) {
  auto device = Device();
  ASSERT_TRUE(device);
  TextureCache cache(*device);
  auto a = Solid(8);
  cache.Sweep();
  const TextureId id = cache.Get(a.get());
  ASSERT_NE(id, 0u);
  EXPECT_EQ(cache.Get(a.get()), id);
  EXPECT_NE(id, cache.Placeholder());
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.bytes(), 8u * 8 * 4);
  EXPECT_EQ(cache.Get(nullptr), cache.Placeholder());

  // Textures passing through, one new per frame: the cache keeps to its budget; the one used every
  // frame stays.
  for (int frame = 0; frame < 2 * static_cast<int>(TextureCache::kMaxEntries); ++frame) {
    cache.Sweep();
    cache.Get(a.get());
    auto passing = Solid(2);
    cache.Get(passing.get());
    ASSERT_LE(cache.size(), TextureCache::kMaxEntries + 2) << "frame " << frame;
  }
  EXPECT_EQ(cache.Get(a.get()), id) << "used every frame, never evicted";

  a.reset();
  cache.Sweep();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST(TextureCache, TooLargeForTheDeviceIsRefusedOnceWithItsSizeAndTheLimit) {
  auto device = Device();
  ASSERT_TRUE(device);
  TextureCache cache(*device);
  const int limit = device->maxTextureSize();
  ASSERT_GT(limit, 0);
  auto wide = Solid(limit + 1, 1);
  wide->SetName("wide");
  hearth::test::LogCapture log;
  EXPECT_EQ(cache.Get(wide.get()), cache.Placeholder());
  EXPECT_EQ(cache.Get(wide.get()), cache.Placeholder());
  ASSERT_EQ(log.Errors().size(), 1u) << "logged once, not per draw";
  const std::string e = log.Errors()[0];
  EXPECT_NE(e.find("wide"), std::string::npos) << e;
  EXPECT_NE(e.find(std::to_string(limit + 1) + "x1"), std::string::npos) << e;
  EXPECT_NE(e.find("limit of " + std::to_string(limit)), std::string::npos) << e;
}

}  // namespace
