// Screenshots from the command line and from scripts: files written, unwritable paths reported without
// stopping the run, the same picture paced or fast, and bad option values.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/assets/texture.h"
#include "engine/core/file_read.h"
#include "support/test_support.h"

namespace {

using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// Both tests run the built binary's exec command and judge it by exit code, printed output and the
// files left behind. The first drives one Lua script twice, with and without --fast, and compares
// the PNG bytes of the two runs; the second passes malformed option values. Read discards the
// reason of a failed read, so a picture that was not written is noticed by the decoding that
// follows.
std::string Read(const std::filesystem::path& p) {
  std::string bytes, why;
  engine::ReadWholeFile(p, bytes, why);
  return bytes;
}

TEST(Screenshot, WrittenAtTheirFramesAndByScriptsUnwritableOnesReported) {
  TempDir dir;
  auto script = dir.path() / "shot.lua";
  // The script captures in its second Update and quits in its fifth, so a screenshot of frame 3
  // falls within the run and one of frame 99 cannot.
  WriteFile(script,
            "local n = 0\n"
            "function Update()\n"
            "  n = n + 1\n"
            "  if n == 2 then print('capture', Engine.ScreenCapture.CaptureScreenshot('" + (dir.path() / "script.png").string() + "')) end\n"
            "  if n == 5 then Engine.Application.Quit(0) end\n"
            "end\n");
  // A plain file in the place of a folder makes blocker/x.png impossible to create, whatever
  // rights the test runs with.
  WriteFile(dir.path() / "blocker", "a file where the screenshot's folder should be");
  const std::string base = std::string(HEARTH_BINARY) + " exec --data " + dir.str() + "/data --package " +
                           HEARTH_FIXTURES "/package --screen 64x48 ";
  // Two requests share frame 3, one writable and one not, so the failed write has to leave its
  // neighbour and the exit code alone.
  auto fast = RunCommand(base + "--fast --screenshot 3:" + (dir.path() / "fast.png").string() +
                         " --screenshot 3:" + (dir.path() / "blocker" / "x.png").string() +
                         " --screenshot 99:" + (dir.path() / "late.png").string() +
                         " " + script.string());
  EXPECT_EQ(fast.exitCode, 0) << fast.output;
  EXPECT_NE(fast.output.find("cannot write the screenshot " + (dir.path() / "blocker" / "x.png").string()), std::string::npos) << fast.output;
  EXPECT_NE(fast.output.find("capture\ttrue"), std::string::npos) << fast.output;
  EXPECT_NE(fast.output.find("late.png of frame 99 not taken"), std::string::npos) << fast.output;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "late.png"));
  for (const char* name : {"fast.png", "script.png"}) {
    std::string error;
    std::unique_ptr<engine::Texture> t(engine::Texture::DecodePng(Read(dir.path() / name), error));
    ASSERT_TRUE(t) << name << ": " << error;
    EXPECT_EQ(t->width(), 64);
    EXPECT_EQ(t->height(), 48);
  }

  auto paced = RunCommand(base + "--screenshot 3:" + (dir.path() / "paced.png").string() + " " + script.string());
  EXPECT_EQ(paced.exitCode, 0) << paced.output;
  // Equal bytes need the picture of frame 3 to depend on the frame number and not on the time that
  // really passed.
  EXPECT_EQ(Read(dir.path() / "paced.png"), Read(dir.path() / "fast.png"));
}

TEST(Screenshot, BadOptionValuesSayWhatToGive) {
  // In turn: a frame below 1, no frame, no file name, a negative frame and a frame that is not a
  // number.
  for (const char* value : {"0:x.png", "x.png", "3:", "-1:x.png", "a:x.png"}) {
    auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --screenshot " + value + " x.lua");
    EXPECT_EQ(r.exitCode, 2) << value << ": " << r.output;
    EXPECT_NE(r.output.find("--screenshot takes FRAME:FILE.png"), std::string::npos) << value << ": " << r.output;
  }
}

}  // namespace
