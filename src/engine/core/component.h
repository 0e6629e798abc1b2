#pragma once
// A component lives on one scene object; a behaviour is a component with per-frame hooks.
#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Transform;

class Component : public Object {
 public:
  SceneObject* sceneObject() const { return sceneObject_; }
  Transform* transform() const;
  const std::string& name() const override;
  void SetName(std::string name) override;

  // Creation hook: runs synchronously while the component is being added.
  virtual void Awake() {}
  virtual void OnDestroy() {}
  // Behaviours override these; plain components ignore them.
  virtual bool IsBehaviour() const { return false; }

 protected:
  friend class SceneObject;
  friend class World;
  SceneObject* sceneObject_ = nullptr;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool IsBehaviour() const final { return true; }

  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationPause(bool /*paused*/) {}

 private:
  friend class World;
  friend class SceneObject;
  bool enabled_ = true;
  bool started_ = false;
  bool startPending_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  size_t slot_ = 0;             // index in the world's behaviour list
  size_t startSlot_ = 0;        // index in the world's list of pending starts while startPending_
};

}  // namespace engine
