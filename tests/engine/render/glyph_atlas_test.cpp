// The glyph atlas: a glyph is rasterised once per face, style and size and kept; a full atlas says so
// instead of overwriting what draws still use, and takes glyphs again once reset.
#include <gtest/gtest.h>

#include "engine/render/glyph_atlas.h"
#include "engine/render/render_device.h"
#include "engine/ui/font_face.h"
#include "engine/ui/font_library.h"

namespace {

using engine::GlyphAtlas;

TEST(GlyphAtlas, KeepsGlyphsPerSizeAndStyleAndSaysWhenFull) {
  std::string error;
  auto device = engine::CreateGlesDevice(engine::CreateHeadlessContext(error), error);
  ASSERT_TRUE(device) << error;
  const engine::FontFace* face = engine::FontLibrary::Instance().Default();
  ASSERT_NE(face, nullptr) << "no UI font on this machine";
  std::vector<engine::ShapedGlyph> shaped;
  face->Shape("H", 1, shaped);
  ASSERT_FALSE(shaped.empty());
  const uint32_t h = shaped[0].glyph;

  GlyphAtlas atlas(*device, 64);
  bool full = true;
  const GlyphAtlas::Glyph* a = atlas.Find(face, 0, 20, h, full);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(full);
  EXPECT_GT(a->width, 0);
  EXPECT_GT(a->top, 0) << "an H stands on the baseline";
  EXPECT_EQ(atlas.Find(face, 0, 20, h, full), a) << "kept, not rasterised again";
  const GlyphAtlas::Glyph* bold = atlas.Find(face, 1, 20, h, full);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, a);
  EXPECT_GE(bold->width, a->width) << "synthesised bold is no thinner";
  const GlyphAtlas::Glyph* big = atlas.Find(face, 0, 40, h, full);
  ASSERT_NE(big, nullptr);
  EXPECT_GT(big->height, a->height);

  // Sizes until the 64x64 atlas has no room: it says so and hands out nothing.
  int added = 0;
  for (float size = 21; size < 60 && !full; size += 1) {
    if (atlas.Find(face, 0, size, h, full)) ++added;
  }
  EXPECT_TRUE(full) << "after " << added << " more glyphs";
  atlas.Reset();
  const GlyphAtlas::Glyph* again = atlas.Find(face, 0, 40, h, full);
  EXPECT_FALSE(full);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->x, 1) << "reset: packing starts over at the corner";
}

}  // namespace
