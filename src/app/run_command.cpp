// `hearth run [options] [--auto] [--until EVENT]`: boots the app package as a phone would: the entry
// component, the splash, the update flow against the servers of settings.json, the start button, the
// scripts.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "app/engine_session.h"
#include "app/options.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "host/boot/boot_links.h"
#include "host/boot/game_entry.h"
#include "host/boot/game_launcher.h"
#include "host/boot/hint_view.h"
#include "host/script/lua_manager.h"

namespace hearth::app {
namespace {

using Common::Utils::LuaManager;
using Game::GameLauncher;

const char* kHelp =
    "usage: hearth run [options] [--auto] [--until EVENT]\n\n"
    "Boots the app package (--package DIR) the way the phone does: the entry component, the splash, the\n"
    "update flow against the servers named by the package's settings.json, the start button, then the\n"
    "scripts' Main.\n\n"
    "--auto          confirms every prompt and taps the start button, so the boot runs unattended\n"
    "--until EVENT   ends the run with exit code 0 once EVENT happens: start-button (the start button is\n"
    "                shown) or main-awake (the scripts' Main has started); default with --auto: main-awake\n\n"
    "exit codes: 0 when EVENT happened (or the engine quit with 0); 1 when Main fails to start; 2 for bad\n"
    "options; 3 when --max-frames frames passed first; 4 when the boot waits at a prompt without --auto;\n"
    "5 when the store-update popup asks for a newer app.\n\n";

enum class Until { None, StartButton, MainAwake };

// Watches the boot every frame: taps what a player must tap with --auto and ends the run at the event.
class BootWatcher : public engine::Behaviour {
 public:
  bool autoTap = false;
  Until until = Until::None;

  void Update() override {
    if (engine::Application::QuitRequested()) return;
    LuaManager* host = LuaManager::IsNull() ? nullptr : LuaManager::Instance();
    if (host && host->state() == LuaManager::State::FailedStart) return Stop(1, "the scripts' Main failed to start");
    if (until == Until::MainAwake && host && host->state() == LuaManager::State::Running && host->bInitCompleted)
      return Stop(0, "");
    GameLauncher* launcher = GameLauncher::IsNull() ? nullptr : GameLauncher::Instance();
    if (!launcher) return;
    if (launcher->state() == GameLauncher::FlowState::Ready) {
      if (!announcedReady_) {
        announcedReady_ = true;
        std::fprintf(stderr, "hearth run: start button shown\n");
      }
      if (until == Until::StartButton) return Stop(0, "");
      if (autoTap) {
        std::fprintf(stderr, "hearth run: tapping the start button\n");
        launcher->StartLoadGame();
      }
      return;
    }
    if (Game::HintView::IsOpen()) {
      if (!autoTap) {
        if (until != Until::None) return Stop(4, "the boot waits at a prompt: " + Game::HintView::lastContent());
        return;
      }
      std::fprintf(stderr, "hearth run: confirming \"%s\"\n", Game::HintView::lastContent().c_str());
      Game::HintView::Confirm();
    }
  }

 private:
  void Stop(int code, const std::string& reason) {
    if (!reason.empty()) std::fprintf(stderr, "hearth run: %s\n", reason.c_str());
    engine::Application::Quit(code);
  }
  bool announcedReady_ = false;
};

int Usage(const std::string& message) {
  std::fprintf(stderr, "hearth run: %s\n", message.c_str());
  return 2;
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("%s%s", kHelp, CommonOptionsHelp());
      return 0;
    }
  }
  CommonOptions options;
  std::vector<std::string> rest;
  std::string error;
  bool autoTap = false;
  Until until = Until::None;
  while (true) {
    rest.clear();
    if (!ParseCommonOptions(args, options, rest, error)) return Usage(error);
    if (rest.empty()) break;
    if (rest[0] == "--auto") {
      autoTap = true;
      args.assign(rest.begin() + 1, rest.end());
    } else if (rest[0] == "--until") {
      if (rest.size() < 2) return Usage("--until needs an event: start-button or main-awake");
      if (rest[1] == "start-button") until = Until::StartButton;
      else if (rest[1] == "main-awake") until = Until::MainAwake;
      else return Usage("unknown event " + rest[1] + "; give start-button or main-awake");
      args.assign(rest.begin() + 2, rest.end());
    } else {
      return Usage("unknown option " + rest[0] + " (see hearth run --help)");
    }
  }
  if (autoTap && until == Until::None) until = Until::MainAwake;

  EngineSession session(options);
  if (!session.Start(error)) return Usage(error);
  Game::ConnectBootLinks();
  GameLauncher::links().quit = [] {
    std::fprintf(stderr, "hearth run: the store-update popup asks for a newer app\n");
    engine::Application::Quit(5);
  };

  engine::SceneObject* watcher = engine::SceneObject::Create("hearth.run");
  engine::World::Current().DontDestroyOnLoad(watcher);
  auto* w = watcher->AddComponent<BootWatcher>();
  w->autoTap = autoTap;
  w->until = until;
  engine::SceneObject::Create("GameEntry")->AddComponent<GameEntry>();

  if (!session.engine().Run(options.maxFrames)) {
    std::fprintf(stderr, "hearth run: the boot did not reach the event within %lld frames (--max-frames)\n",
                 options.maxFrames);
    return 3;
  }
  return engine::Application::ExitCode();
}

Registration run("run", "boot the app package: splash, update flow, start button, scripts", &Run);

}  // namespace
}  // namespace hearth::app
