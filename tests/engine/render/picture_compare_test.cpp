// The reference-picture check itself: a picture within the tolerance passes, a changed patch fails and
// the diff picture marks exactly that patch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/assets/texture.h"
#include "support/picture_compare.h"
#include "support/test_support.h"

namespace {

TEST(PictureCompare, AChangedPatchFailsAndTheDiffMarksIt) {
  // Rewriting references would write these altered pictures over the real one.
  if (std::getenv("HEARTH_UPDATE_PICTURES")) GTEST_SKIP() << "not while references are rewritten";
  std::string error;
  std::unique_ptr<engine::Texture> ref(engine::Texture::DecodePng(
      hearth::test::ReadFile(HEARTH_FIXTURES "/reference/small_scene.png"), error));
  ASSERT_TRUE(ref) << error;
  const int w = ref->width(), h = ref->height();
  std::vector<uint8_t> px = ref->pixels();
  for (size_t i = 0; i < px.size(); i += 4) px[i] = static_cast<uint8_t>(std::min(255, px[i] + 5));  // within 8
  EXPECT_TRUE(hearth::test::ComparePicture(px, w, h, "reference/small_scene.png", 8, 0).ok);

  for (int y = 10; y < 20; ++y)
    for (int x = 30; x < 40; ++x) px[(static_cast<size_t>(y) * w + x) * 4 + 1] ^= 0x80;
  const auto r = hearth::test::ComparePicture(px, w, h, "reference/small_scene.png", 8, 0.001);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.message.find("100 pixels differ"), std::string::npos) << r.message;
  std::unique_ptr<engine::Texture> diff(
      engine::Texture::DecodePng(hearth::test::ReadFile(HEARTH_PICTURE_DIFFS "/small_scene.diff.png"), error));
  ASSERT_TRUE(diff) << error;
  int red = 0, redOutside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &diff->pixels()[(static_cast<size_t>(y) * w + x) * 4];
      const bool marked = p[0] == 255 && p[1] == 0 && p[2] == 0;
      const bool inPatch = x >= 30 && x < 40 && y >= 10 && y < 20;
      red += marked && inPatch;
      redOutside += marked && !inPatch;
    }
  EXPECT_EQ(red, 100);
  EXPECT_EQ(redOutside, 0);
  // A picture of another size is a clear failure too.
  EXPECT_FALSE(hearth::test::ComparePicture(std::vector<uint8_t>(4 * 4 * 4), 4, 4, "reference/small_scene.png").ok);
}

}  // namespace
