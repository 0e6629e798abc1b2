// Repacking a skin's regions into one page.
#include <gtest/gtest.h>

#include "engine/skeleton/skin_repack.h"

namespace engine::skeleton {
namespace {

// A 40 x 20 page: region "a" (8 x 6) filled with 10s, "b" (5 x 9, turned) with 20s.
std::shared_ptr<Atlas> SourceAtlas() {
  auto atlas = std::make_shared<Atlas>();
  // Four bytes per pixel, 40 * 20 * 4 = 3200 in all, zeroed so that a pixel copied from outside
  // both regions reads 0 and matches neither 10 nor 20.
  auto pixels = std::make_shared<std::vector<uint8_t>>(40 * 20 * 4, 0);
  // Writes v to all four channels, which is why the test below can compare just the first byte of
  // a pixel.
  auto fill = [&](int x, int y, int w, int h, uint8_t v) {
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col)
        for (int c = 0; c < 4; ++c) (*pixels)[(static_cast<size_t>(row) * 40 + static_cast<size_t>(col)) * 4 + static_cast<size_t>(c)] = v;
  };
  fill(0, 0, 8, 6, 10);
  // The turned region covers 9 x 5 pixels on the page, while its width and height below stay 5 x
  // 9, the size before turning.
  fill(20, 2, 9, 5, 20);
  atlas->pages.push_back({"src.png", 40, 20, pixels});
  AtlasRegion a;
  a.name = "a", a.width = 8, a.height = 6, a.originalWidth = 8, a.originalHeight = 6;
  AtlasRegion b;
  b.name = "b", b.x = 20, b.y = 2, b.width = 5, b.height = 9, b.degrees = 90, b.originalWidth = 5, b.originalHeight = 9;
  atlas->regions = {a, b};
  return atlas;
}

TEST(SkinRepack, OnePagePaddedPixelsCopiedPaletteSharedAndCached) {
  auto atlas = SourceAtlas();
  Skin skin("parts");
  auto ra = std::make_shared<RegionAttachment>("a");
  // The region is a plain pointer into the atlas's vector, so the vector must not grow or be
  // replaced once attachments point at it.
  ra->region = &atlas->regions[0], ra->atlas = atlas;
  auto mb = std::make_shared<MeshAttachment>("b");
  mb->region = &atlas->regions[1], mb->atlas = atlas;
  mb->regionUVs = {0, 0, 1, 1};
  skin.SetAttachment(0, "a", ra);
  skin.SetAttachment(1, "b", mb);
  skin.SetAttachment(2, "none", std::make_shared<RegionAttachment>("none"));
  skin.SetPaletteColor("b", Color(1, 0, 0, 1));

  SkinRepacker repacker;
  std::string error;
  RepackedSkin out = repacker.Repack(skin, RepackSettings{}, false, error);
  ASSERT_TRUE(out.skin) << error;
  EXPECT_EQ(out.skin->name(), "Repacked skin");
  EXPECT_EQ(out.skin->palette(), skin.palette());
  ASSERT_EQ(out.atlas->pages.size(), 1u);
  const AtlasPage& page = out.atlas->pages[0];
  EXPECT_LE(page.width, 1024);
  EXPECT_EQ(out.skin->entries().size(), 3u) << "the attachment without a region is kept";
  // Each region's pixels at its new place, with 2 pixels of padding to its neighbours.
  for (auto& r : out.atlas->regions) {
    uint8_t want = r.name == "a" ? 10 : 20;
    // The packed size is the extent on the page, so the loops also cover a region that lies
    // turned.
    for (int row = 0; row < r.packedHeight(); ++row)
      for (int col = 0; col < r.packedWidth(); ++col)
        ASSERT_EQ((*page.rgba)[(static_cast<size_t>(r.y + row) * static_cast<size_t>(page.width) + static_cast<size_t>(r.x + col)) * 4], want);
    EXPECT_GE(r.x, 2);
    EXPECT_GE(r.y, 2);
  }
  const AtlasRegion& a = out.atlas->regions[0], &b = out.atlas->regions[1];
  // Two pixels around each region make a gap of 4 between neighbours. Being that far apart on one
  // axis, in either order, is enough.
  bool apart = a.x + a.packedWidth() + 4 <= b.x || b.x + b.packedWidth() + 4 <= a.x || a.y + a.packedHeight() + 4 <= b.y ||
               b.y + b.packedHeight() + 4 <= a.y;
  EXPECT_TRUE(apart);
  EXPECT_EQ(out.skin->GetAttachment(1, "b")->region, &b);
  EXPECT_EQ(mb->region, &atlas->regions[1]) << "the source is not changed";

  EXPECT_EQ(repacker.Repack(skin, RepackSettings{}, false, error).skin, out.skin) << "cached";
  EXPECT_NE(repacker.Repack(skin, RepackSettings{}, true, error).skin, out.skin) << "cache cleared";

  RepackSettings tiny;
  // Region "a" is 8 wide and needs 8 + 2 + 2 = 12 with its padding, so an 8 pixel page cannot take
  // it.
  tiny.maxAtlasSize = 8;
  EXPECT_FALSE(repacker.Repack(skin, tiny, true, error).skin);
  EXPECT_NE(error.find("do not fit one 8 pixel page"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine::skeleton
