#pragma once
// One running engine with the host's script runtime, set up from the common options: what every
// command that runs the game or a script needs, in the order it needs it.
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/core/engine.h"
#include "engine/lua/runtime.h"

namespace hearth::app {

class EngineSession {
 public:
  explicit EngineSession(CommonOptions options) : options_(std::move(options)) {}
  ~EngineSession();

  // Applies the options, creates the engine and the runtime; false with a message on bad options.
  bool Start(std::string& error);

  engine::Engine& engine() { return *engine_; }
  engine::lua::Runtime& runtime() { return *runtime_; }

 private:
  CommonOptions options_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::lua::Runtime> runtime_;
};

}  // namespace hearth::app
