#pragma once
// The component singleton: one component of T on the persistent scene object "UGlobalSceneObject",
// shared by every such singleton and kept across scene changes.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Common::Template {

// The slots common to every component singleton: the global scene object and its transform.
struct GlobalSceneObject {
  static engine::SceneObject* Get();
  static engine::Transform* GetTransform();

 private:
  static inline engine::Ref<engine::SceneObject> object_;
  static inline engine::Ref<engine::Transform> transform_;
};

template <typename T>
class UGlobalSingleton : public engine::Behaviour {
 public:
  // Adds T to the global object when the slot is empty or its component was destroyed.
  static T* Instance() {
    if (!instance_) {
      // Adding runs the creation hook, and with it Init, before the slot is written.
      T* created = GlobalObject()->template AddComponent<T>();
      instance_ = created;
    }
    return instance_.get();
  }
  static engine::SceneObject* GlobalObject() { return GlobalSceneObject::Get(); }
  static engine::Transform* GlobalTransform() { return GlobalSceneObject::GetTransform(); }
  static bool IsNull() { return !instance_; }

  virtual void Init() {}

  void Awake() override { Init(); }
  void OnApplicationQuit() override { instance_ = nullptr; }

 private:
  static inline engine::Ref<T> instance_;
};

}  // namespace Common::Template
