// Reference pictures of the sample boot states: the sample content packed, the states built from its
// splash templates by tests/lua/launcher/boot_pictures.lua under `hearth exec`, each frame compared with
// the picture under tests/fixtures/reference/boot (a diff picture lands in the build folder on a mismatch).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/texture.h"
#include "support/picture_compare.h"
#include "support/test_support.h"

namespace {

using hearth::test::ReadFile;
using hearth::test::RunCommand;
using hearth::test::TempDir;

TEST(BootPictures, EachSampleBootStateMatchesItsReference) {
  TempDir out, data, pictures;
  auto packed = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet " HEARTH_SOURCE_DIR "/content " + out.str());
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  auto run = RunCommand(std::string("cd " HEARTH_SOURCE_DIR "/tests/lua && ") + HEARTH_BINARY +
                        " exec --fast --screen 540x960 --lang ChineseSimplified --data " + data.str() + " --package " +
                        out.str() + "/package launcher/boot_pictures.lua " + pictures.str());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_NE(run.output.find("boot pictures: 4 written"), std::string::npos) << run.output;
  for (const char* state : {"splash_logo", "splash_progress_50", "size_popup", "start_button"}) {
    SCOPED_TRACE(state);
    std::string error;
    std::unique_ptr<engine::Texture> shot(
        engine::Texture::DecodePng(ReadFile(pictures.path() / (std::string(state) + ".png")), error));
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(shot->width(), 540);
    EXPECT_EQ(shot->height(), 960);
    // Glyph edges may move a little with the font build: a few stray pixels are allowed.
    const auto r = hearth::test::ComparePicture(shot->pixels(), shot->width(), shot->height(),
                                                "reference/boot/" + std::string(state) + ".png", 8, 0.005);
    EXPECT_TRUE(r.ok) << r.message;
  }
}

}  // namespace
