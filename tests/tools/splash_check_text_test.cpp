// The splash while the update server is asked shows the check text: the sample content packed, then
// tests/lua/launcher/check_text.lua under `hearth exec` checks the text's parents are all shown and
// captures the splash without and with the text; the text's band of the screen must differ between them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/texture.h"
#include "support/test_support.h"

namespace {

using hearth::test::ReadFile;
using hearth::test::RunCommand;
using hearth::test::TempDir;

std::unique_ptr<engine::Texture> Decode(const std::filesystem::path& file) {
  std::string error;
  std::unique_ptr<engine::Texture> t(engine::Texture::DecodePng(ReadFile(file), error));
  EXPECT_TRUE(t) << file << ": " << error;
  return t;
}

TEST(SplashCheckText, TheCheckTextIsDrawnWhileTheServerIsAsked) {
  TempDir out, data, pictures;
  auto packed = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet " HEARTH_SOURCE_DIR "/content " + out.str());
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  auto run = RunCommand(std::string("cd " HEARTH_SOURCE_DIR "/tests/lua && ") + HEARTH_BINARY +
                        " exec --fast --screen 540x960 --lang ChineseSimplified --data " + data.str() + " --package " +
                        out.str() + "/package launcher/check_text.lua " + pictures.str());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("check text: shown"), std::string::npos) << run.output;
  auto blank = Decode(pictures.path() / "check_blank.png");
  auto text = Decode(pictures.path() / "check_text.png");
  ASSERT_TRUE(blank && text);
  ASSERT_EQ(blank->width(), 540);
  ASSERT_EQ(blank->height(), 960);
  ASSERT_EQ(text->width(), 540);
  ASSERT_EQ(text->height(), 960);
  // The sample's progress text: 900 x 50 UI units centred, its top 470 above the bottom of a 1080 x 1920
  // layout; at 540 x 960, rows 725..750 from the top and columns 45..495.
  auto changedIn = [&](int top, int bottom, int left, int right) {
    int changed = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const size_t i = (static_cast<size_t>(y) * 540 + x) * 4;
        int most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(blank->pixels()[i + c]) - int(text->pixels()[i + c])));
        if (most > 40) ++changed;
      }
    return changed;
  };
  EXPECT_GE(changedIn(725, 750, 45, 495), 100) << "the check text is drawn in its band";
  EXPECT_EQ(changedIn(0, 700, 0, 540), 0) << "and nothing else changed above it";
}

}  // namespace
