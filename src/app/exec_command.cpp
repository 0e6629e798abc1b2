// `hearth exec [--scripts DIR] [FILE.lua [ARGS...]]`: runs a script, or a folder of scripts as the script
// bundle, in the script host's runtime, then steps frames.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "app/engine_session.h"
#include "app/options.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/lua/runtime.h"
#include "host/common/game_scheduler.h"
#include "host/script/lua_manager.h"
#include "host/script/script_folder.h"

namespace hearth::app {
namespace {

using Common::Utils::LuaManager;

const char* kHelp =
    "usage: hearth exec [options] FILE.lua [ARGS...]\n"
    "       hearth exec [options] --scripts DIR [FILE.lua [ARGS...]]\n\n"
    "Starts the engine headless with the whole script interface and steps frames.\n\n"
    "FILE runs as a chunk in the script host's runtime (ARGS in the global `arg`, arg[0] being FILE). A\n"
    "global function Update, if FILE defines one, is called every frame with the frame time.\n\n"
    "--scripts DIR preloads every DIR/<path>.lua as the script bundle, under the key\n"
    "\"Assets/Scripts/<path>.txt\" that packing gives it, so `require 'a.b'` finds DIR/a/b.lua. After FILE\n"
    "(if given) has run, the scripts restart as the game starts them: Main is required, its Awake runs,\n"
    "Init once, then Update every frame; Pause, Quit and Destory at the engine's moments.\n\n"
    "exit codes: the code given to Engine.Application.Quit([code]) (default 0); 1 when an error escapes\n"
    "FILE or its Update, or when Main fails to start; 2 for bad options or an unreadable script folder;\n"
    "3 after --max-frames frames.\n\n";

// Calls FILE's global Update once per frame while the script host runs no Main of its own, and ends the
// run when Main fails to start.
class ScriptUpdater : public engine::Behaviour {
 public:
  // RunSession sets this right after AddComponent and before the first frame; Update dereferences
  // it without a null check.
  LuaManager* host = nullptr;
  // Latches after the first failure, so an error in FILE's Update is not repeated on each frame
  // until the engine stops.
  bool failed = false;
  void Update() override {
    if (failed) return;
    if (host->state() == LuaManager::State::FailedStart) {
      failed = true;
      engine::Application::Quit(1);
      return;
    }
    engine::lua::Runtime* runtime = host->LuaEnv();
    // HasGlobal is asked anew each frame, so an Update that FILE defines later is picked up too.
    // Once bInitCompleted is set, the bundle's Main is running and the global is left alone here.
    if (!runtime || host->bInitCompleted || !runtime->HasGlobal("Update")) return;
    // A false result means that the Lua call failed; the run then ends with exit code 1.
    if (!runtime->CallGlobal("Update", engine::Time::frameTime())) {
      failed = true;
      engine::Application::Quit(1);
    }
  }
};

int Usage(const std::string& message) {
  std::fprintf(stderr, "hearth exec: %s\n", message.c_str());
  return 2;
}

// Runs FILE and the script folder in a started session, then steps frames; the exit code.
int RunSession(EngineSession& session, const CommonOptions& options, const std::vector<std::string>& rest,
               const std::string& scriptsFolder, Common::Utils::ScriptFiles files) {
  LuaManager& host = session.scriptHost();
  // Scripts run as they do in the game once the update flow is past: the scheduler exists and pumps the
  // resource manager's load queue every frame.
  Game::GameScheduler::Instance();

  engine::SceneObject* driver = engine::SceneObject::Create("hearth.exec");
  engine::World::Current().DontDestroyOnLoad(driver);
  driver->AddComponent<ScriptUpdater>()->host = &host;

  if (!rest.empty()) {
    lua_State* L = session.runtime().state();
    lua_createtable(L, static_cast<int>(rest.size()), 1);
    for (size_t i = 0; i < rest.size(); ++i) {
      lua_pushstring(L, rest[i].c_str());
      lua_rawseti(L, -2, static_cast<lua_Integer>(i));
    }
    lua_setglobal(L, "arg");
    if (!host.RunFile(rest[0])) return 1;
    if (engine::Application::QuitRequested()) return engine::Application::ExitCode();
  }
  if (!scriptsFolder.empty()) {
    engine::Log::InfoFormat("hearth exec: {0} scripts from {1}", files.size(), scriptsFolder);
    auto packed = std::make_shared<Common::Utils::Bytes>(Common::Utils::PackScriptBundle(files));
    files.clear();
    // The folder stands in for the resource manager's copy of the script bundle.
    LuaManager::links().loadBundle = [packed](const std::string&, engine::Object*,
                                              std::function<void(std::optional<std::string>)> done) {
      done(std::string(packed->begin(), packed->end()));
    };
    LuaManager::links().unloadOwner = [](engine::Object*) {};
    host.RestartLua();
  }
  if (!session.engine().Run(options.maxFrames)) {
    std::fprintf(stderr, "hearth exec: stopped after %lld frames (--max-frames)\n", options.maxFrames);
    return 3;
  }
  return engine::Application::ExitCode();
}

int Exec(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("%s%s", kHelp, CommonOptionsHelp());
      return 0;
    }
    // The first argument without a dash ends the search, so a --help meant for the script is
    // passed on to it.
    if (!a.empty() && a[0] != '-') break;
  }
  CommonOptions options;
  std::vector<std::string> rest;
  std::string error;
  std::string scriptsFolder;
  // The command's own option may sit among the common ones: read those again after it.
  while (true) {
    // ParseCommonOptions appends to rest, so it must be emptied before each pass; options is kept
    // and gathers values over the passes. For `--scripts DIR --fast a.lua` the first pass stops at
    // DIR, and the second reads --fast and leaves a.lua.
    rest.clear();
    if (!ParseCommonOptions(args, options, rest, error)) return Usage(error);
    if (rest.empty() || rest[0] != "--scripts") break;
    if (rest.size() < 2) return Usage("--scripts needs a folder: hearth exec --scripts DIR");
    scriptsFolder = rest[1];
    args.assign(rest.begin() + 2, rest.end());
  }
  if (!rest.empty() && (rest[0].empty() || rest[0][0] == '-')) return Usage("unknown option " + rest[0]);
  if (rest.empty() && scriptsFolder.empty())
    return Usage("give the script to run: hearth exec [options] FILE.lua, or a folder: --scripts DIR");

  Common::Utils::ScriptFiles files;
  if (!scriptsFolder.empty()) {
    try {
      files = Common::Utils::ReadScriptFolder(scriptsFolder);
    } catch (const std::exception& e) {
      // An unreadable folder is reported as a usage error before the engine is started.
      return Usage(std::string(e.what()) + "; give --scripts a folder of .lua files");
    }
  }
  std::error_code ec;
  // The error_code form does not throw. A missing FILE gives false here and goes on to RunFile,
  // which decides the result.
  if (!rest.empty() && std::filesystem::is_directory(rest[0], ec))
    return Usage(rest[0] + " is a folder; give the script file to run (FILE.lua)");
  EngineSession session(options);
  if (!session.Start(error)) return Usage(error);
  const int code = RunSession(session, options, rest, scriptsFolder, std::move(files));
  if (!session.Finish(error)) {
    std::fprintf(stderr, "hearth exec: %s\n", error.c_str());
    // Output that could not be kept turns a success into 1, but a code that already tells of a
    // failure, such as 3, stays.
    return code == 0 ? 1 : code;
  }
  return code;
}

Registration exec("exec", "run a Lua script, or a folder of scripts as the script bundle", &Exec);

}  // namespace
}  // namespace hearth::app
