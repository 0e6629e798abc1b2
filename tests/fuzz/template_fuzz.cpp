// Object templates: any JSON builds a tree or is refused, and a refusal leaves nothing behind.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/object_clone.h"
#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

// Each input is parsed, built as a tree without a parent, cloned and destroyed again before one
// frame runs, all in a single engine that is made on the first call and kept for every later
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    engine::Log::SetStandardError(false);
    engine::reflect::AutoRegister::RunAll();
    return new engine::Engine(engine::EngineOptions{1.0 / 60.0, true});
  }();
  auto tpl = nlohmann::json::parse(data, data + size, nullptr, false);
  if (tpl.is_discarded()) return 0;
  std::string error;
  engine::SceneObject* o = engine::Template::Instantiate(tpl, nullptr, error);
  if (!o) {
    // The world is shared between inputs, so an object left by a failed build would also be
    // counted against later inputs.
    if (engine::World::Current().sceneObjectCount() != 0 || error.empty()) std::abort();
    return 0;
  }
  engine::SceneObject* copy = engine::CloneSceneObject(o, nullptr);
  engine::Object::DestroyImmediate(copy);
  engine::Object::DestroyImmediate(o);
  engine->Step();
  return 0;
}
