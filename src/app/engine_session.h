#pragma once
// One running engine with the host's script host and its runtime, set up from the common options: what
// every command that runs the game or a script needs, in the order it needs it.
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/lua/runtime.h"
#include "host/script/lua_manager.h"

namespace hearth::app {

class EngineSession {
 public:
  explicit EngineSession(CommonOptions options) : options_(std::move(options)) {}
  ~EngineSession();

  // Applies the options, creates the engine, the script host and its runtime; false with a message on
  // bad options.
  bool Start(std::string& error);

  // Ends the run's outputs (the --audio-out file); false with a message when what was written could not
  // be kept. The destructor does it too, logging the error.
  bool Finish(std::string& error);

  engine::Engine& engine() { return *engine_; }
  Common::Utils::LuaManager& scriptHost() { return *Common::Utils::LuaManager::Instance(); }
  // The script host's runtime.
  engine::lua::Runtime& runtime() { return *scriptHost().LuaEnv(); }

 private:
  CommonOptions options_;
  std::unique_ptr<engine::Engine> engine_;
  bool audioOpen_ = false;
};

}  // namespace hearth::app
