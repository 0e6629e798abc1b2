// The hand-offs of a real start: each open one is named in an error line; once connected none is.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "host/boot/boot_links.h"
#include "host/boot/game_entry.h"
#include "host/common/game_scheduler.h"
#include "host/script/lua_manager.h"
#include "support/log_capture.h"

namespace {

// Empties the static hand-off tables of three classes, checks that MissingBootLinks lists the open
// ones and logs them, then connects them and expects an empty list. The tables are shared by the
// whole process, so the test copies them first and puts them back last.
bool Has(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(BootLinks, OpenHandOffsAreErrorsUntilConnected) {
  engine::Engine engine(engine::EngineOptions{1.0 / 60, true});
  const auto entry = GameEntry::links();
  const auto scheduler = Game::GameScheduler::links();
  const auto script = Common::Utils::LuaManager::links();
  GameEntry::links() = {};
  Game::GameScheduler::links() = {};
  // Only track is cleared here; the other script hand-offs keep what they had.
  Common::Utils::LuaManager::links().track = nullptr;
  {
    // The capture must exist before MissingBootLinks runs, since the error lines are written
    // during that call.
    hearth::test::LogCapture log;
    const auto missing = Game::MissingBootLinks();
    for (const char* name : {"GameEntry.createLauncher", "GameEntry.splashGameAuth", "GameEntry.initSdk",
                             "GameEntry.checkUpdate", "GameScheduler.deviceInit", "GameScheduler.sdkPause",
                             "GameScheduler.resourcesUpdate", "LuaManager.track"}) {
      EXPECT_TRUE(Has(missing, name)) << name;
    }
    const auto errors = log.Errors();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& e) {
      return e.find("boot: the hand-off GameEntry.checkUpdate is not connected") != std::string::npos;
    }));
  }
  Game::ConnectBootLinks();
  const auto missing = Game::MissingBootLinks();
  // The streamed text is evaluated only when the expectation fails, so front() is not reached on
  // an empty list.
  EXPECT_TRUE(missing.empty()) << missing.front();
  GameEntry::links() = entry;
  Game::GameScheduler::links() = scheduler;
  Common::Utils::LuaManager::links() = script;
}

}  // namespace
