// `hearth exec FILE.lua [ARGS...]`: runs a script in the host's runtime, then steps frames.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_registry.h"
#include "app/engine_session.h"
#include "app/options.h"
#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/lua/runtime.h"

namespace hearth::app {
namespace {

const char* kHelp =
    "usage: hearth exec [options] FILE.lua [ARGS...]\n\n"
    "Starts the engine headless with the whole script interface, runs FILE as a chunk (ARGS in the\n"
    "global `arg`, arg[0] being FILE), then steps frames. A global function Update, if the script\n"
    "defines one, is called every frame with the frame time.\n\n"
    "exit codes: the code given to Engine.Application.Quit([code]) (default 0); 1 when an error escapes\n"
    "the chunk or Update; 2 for bad options; 3 after --max-frames frames.\n\n";

// Calls the script's global Update once per frame, at the behaviours' update step.
class ScriptUpdater : public engine::Behaviour {
 public:
  engine::lua::Runtime* runtime = nullptr;
  bool failed = false;
  void Update() override {
    if (failed || !runtime->HasGlobal("Update")) return;
    if (!runtime->CallGlobal("Update", engine::Time::frameTime())) {
      failed = true;
      engine::Application::Quit(1);
    }
  }
};

int Exec(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::printf("%s%s", kHelp, CommonOptionsHelp());
      return 0;
    }
    if (!a.empty() && a[0] != '-') break;
  }
  CommonOptions options;
  std::vector<std::string> rest;
  std::string error;
  if (!ParseCommonOptions(args, options, rest, error)) {
    std::fprintf(stderr, "hearth exec: %s\n", error.c_str());
    return 2;
  }
  if (rest.empty() || rest[0].empty() || rest[0][0] == '-') {
    std::fprintf(stderr, "hearth exec: %s\n",
                 rest.empty() ? "give the script to run: hearth exec [options] FILE.lua" : ("unknown option " + rest[0]).c_str());
    return 2;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(rest[0], ec)) {
    std::fprintf(stderr, "hearth exec: %s is a folder; give the script file to run (FILE.lua)\n", rest[0].c_str());
    return 2;
  }
  EngineSession session(options);
  if (!session.Start(error)) {
    std::fprintf(stderr, "hearth exec: %s\n", error.c_str());
    return 2;
  }
  engine::lua::Runtime& runtime = session.runtime();
  lua_State* L = runtime.state();
  lua_createtable(L, static_cast<int>(rest.size()), 1);
  for (size_t i = 0; i < rest.size(); ++i) {
    lua_pushstring(L, rest[i].c_str());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i));
  }
  lua_setglobal(L, "arg");

  engine::SceneObject* driver = engine::SceneObject::Create("hearth.exec");
  engine::World::Current().DontDestroyOnLoad(driver);
  auto* updater = driver->AddComponent<ScriptUpdater>();
  updater->runtime = &runtime;

  if (!runtime.DoFile(rest[0])) return 1;
  if (engine::Application::QuitRequested()) return engine::Application::ExitCode();
  if (!session.engine().Run(options.maxFrames)) {
    std::fprintf(stderr, "hearth exec: stopped after %lld frames (--max-frames)\n", options.maxFrames);
    return 3;
  }
  return engine::Application::ExitCode();
}

Registration exec("exec", "run a Lua script in the host's runtime", &Exec);

}  // namespace
}  // namespace hearth::app
