// The sample game's talk with the pet, as packed: the corner screen from its direct bundle, the tree
// through the resource manager, the options the pet's mood allows, and the mood the treat leaves.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// The binary runs twice: pack builds the package into out, then exec plays a start script against
// it. The test sees only exit codes and printed text, so the log lines are its whole view of the
// talk.
TEST(SampleDialogue, ThePetTalksThroughItsTreeInTheCornerFromADirectBundle) {
  TempDir dir;
  auto packed = RunCommand(std::string(HEARTH_BINARY) + " pack --quiet " HEARTH_SOURCE_DIR "/content " + dir.str() + "/out");
  ASSERT_EQ(packed.exitCode, 0) << packed.output;
  WriteFile(dir.path() / "start.lua", R"(
    Game.GameScheduler.Instance.Initialize = true
    Engine.Catalog.Initialize():Completed(function() Common.Utils.LuaManager.Instance:RestartLua() end))");
  auto r = RunCommand(std::string(HEARTH_BINARY) + " exec --fast --max-frames 30 --data " + dir.str() + "/data --package " +
                      dir.str() + "/out/package " + dir.str() + "/start.lua");
  // The run is capped at 30 frames and is expected to end with 3, not 0.
  EXPECT_EQ(r.exitCode, 3) << r.output;
  const char* lines =
      "sample game: the pet corner came from its direct bundle (with its texts)\n"
      "sample game: Pet: Mew! I am Mochi. What shall we do?\n"
      "sample game: options: Here is a treat, Mochi. / Time for a nap.\n"
      "sample game: Pet: Here is a treat, Mochi.\n"
      "sample game: Pet: Yum! Mood 3. Now I want to play.\n"
      "sample game: the talk with the pet ended, mood 3\n";
  std::string said;
  size_t at = 0;
  while ((at = r.output.find("sample game: ", at)) != std::string::npos) {
    size_t end = r.output.find('\n', at);
    // The +1 keeps the newline, so the collected pieces join into the same shape as the expected
    // text.
    std::string line = r.output.substr(at, end - at + 1);
    // Other lines may share the prefix. These words pick out the ones to compare, in printed
    // order, so a missing, repeated or swapped line fails the test.
    if (line.find("corner") != std::string::npos || line.find("Pet:") != std::string::npos ||
        line.find("options") != std::string::npos || line.find("talk") != std::string::npos)
      said += line;
    at = end;
  }
  EXPECT_EQ(said, lines) << r.output;
  EXPECT_EQ(r.output.find("\nE "), std::string::npos) << r.output;
}

}  // namespace
