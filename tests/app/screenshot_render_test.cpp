// Pictures through `hearth exec --screenshot` on the GL renderer: a script draws a camera into a render
// texture, shows it on screen, reads it back into a texture it made, and the screenshot has the pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/assets/texture.h"
#include "engine/core/file_read.h"
#include "support/test_support.h"

namespace {

using hearth::test::RunCommand;
using hearth::test::TempDir;

TEST(ScreenshotRender, ARenderTextureShownOnScreenAndReadBackByAScript) {
  TempDir dir;
  const auto shot = dir.path() / "rt.png";
  auto run = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --data " + dir.str() + "/data --package " +
                        HEARTH_FIXTURES "/package --screen 40x20 --screenshot 3:" + shot.string() + " " +
                        HEARTH_FIXTURES "/render/render_texture.lua");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("render\ttrue"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("read\ttrue"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("pixel 0.00 1.00 0.00 1.00"), std::string::npos) << "the read-back is the camera's green\n"
                                                                           << run.output;
  std::string bytes, why, error;
  ASSERT_TRUE(engine::ReadWholeFile(shot, bytes, why)) << why;
  std::unique_ptr<engine::Texture> t(engine::Texture::DecodePng(bytes, error));
  ASSERT_TRUE(t) << error;
  auto at = [&](int x, int y) { return &t->pixels()[(static_cast<size_t>(y) * 40 + x) * 4]; };
  const uint8_t* left = at(10, 10);
  const uint8_t* right = at(30, 10);
  EXPECT_TRUE(left[0] < 8 && left[1] > 247 && left[2] < 8) << "left half: the render texture's green";
  EXPECT_TRUE(right[0] < 8 && right[1] < 8 && right[2] > 247) << "right half: the screen camera's blue";
  EXPECT_EQ(left[3], 255);
}

}  // namespace
