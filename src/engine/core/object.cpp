#include "engine/core/object.h"

#include "engine/core/world.h"

namespace engine {
namespace {
int g_nextInstanceId = 0;
}

Object::Object() : handle_(std::make_shared<ObjectHandle>()) {
  // Negative ids, as engine objects usually have, keep them apart from script-side counters.
  handle_->object = this;
  handle_->id = --g_nextInstanceId;
}

Object::~Object() { handle_->object = nullptr; }


void Object::Destroy(Object* object) {
  if (!object || object->destroyRequested_) return;
  World::Current().RequestDestroy(object);
}

void Object::DestroyImmediate(Object* object) {
  if (!object) return;
  World::Current().DestroyNow(object);
}

}  // namespace engine
