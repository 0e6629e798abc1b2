// The sample splash under `hearth exec`, as a user runs it: the sample content packed, then the splash
// script (tests/lua/launcher/splash.lua) taps its way through the logo, the bar, two popups, the start
// button and a language switch. Its printed stages carry the worked numbers.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

using hearth::test::RunCommand;
using hearth::test::TempDir;

TEST(LauncherSplashExec, TheSampleSplashPlaysThroughUnderExec) {
  TempDir out, data;
  auto packed = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet " HEARTH_SOURCE_DIR "/content " + out.str());
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  auto run = RunCommand(std::string("cd " HEARTH_SOURCE_DIR "/tests/lua && ") + HEARTH_BINARY +
                        " exec --fast --screen 1080x1920 --lang ChineseSimplified --data " + data.str() + " --package " + out.str() +
                        "/package launcher/splash.lua");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const char* stages[] = {
      "splash: panel loaded, logo playing",
      "logo: logo_end after ",
      "progress 50: fill 0.50, handle x 0.0 (from -430.0 over 860.0), screen x 540.0",
      "popups: one confirm ran first,second; the second popup closed on its own",
      "PointerDown,-",  // the start button's id: "<id>PointerDown,<id>PointerClick"
      "language: ChineseSimplified \"开始游戏\" -> ChineseTraditional \"開始遊戲\"; missing key shows \"TXT_NOT_IN_FILE\"",
      "hidden: setters are no-ops",
      " passed, 0 failed",
  };
  size_t from = 0;
  for (const char* stage : stages) {
    const size_t at = run.output.find(stage, from);
    EXPECT_NE(at, std::string::npos) << "missing or out of order: " << stage << "\n" << run.output;
    if (at != std::string::npos) from = at;
  }
  EXPECT_NE(run.output.find("PointerClick"), std::string::npos);
  EXPECT_EQ(run.output.find("FAIL:"), std::string::npos) << run.output;
}

}  // namespace
