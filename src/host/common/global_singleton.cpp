#include "host/common/global_singleton.h"

namespace Common::Template {

engine::SceneObject* GlobalSceneObject::Get() {
  // Searched on every call, as another component may have made it.
  engine::SceneObject* found = engine::SceneObject::Find("UGlobalSceneObject");
  if (found) {
    object_ = found;
    return found;
  }
  engine::SceneObject* created = engine::SceneObject::Create("UGlobalSceneObject");
  object_ = created;
  transform_ = created->transform();
  engine::World::Current().DontDestroyOnLoad(created);
  return created;
}

engine::Transform* GlobalSceneObject::GetTransform() {
  if (transform_) return transform_.get();
  return Get()->transform();
}

}  // namespace Common::Template
