#pragma once
// A scene: its root scene objects, in order. One persistent scene holds objects kept across changes.
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<SceneObject*>& roots() const {
    if (holes_) CloseHoles();
    return roots_;
  }
  int rootCount() const { return static_cast<int>(roots().size()); }

 private:
  friend class World;
  friend class SceneObject;
  friend class Transform;
  void AddRoot(SceneObject* o);
  // Leaves a hole unless `o` is the last root (see world_slots.h).
  void RemoveRoot(SceneObject* o);
  void CloseHoles() const;
  std::string name_;
  mutable std::vector<SceneObject*> roots_;  // null where a removed root was, until closed
  mutable size_t holes_ = 0;
};

}  // namespace engine
