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
  const std::vector<SceneObject*>& roots() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class World;
  friend class SceneObject;
  friend class Transform;
  void AddRoot(SceneObject* o) { roots_.push_back(o); }
  void RemoveRoot(SceneObject* o);
  std::string name_;
  std::vector<SceneObject*> roots_;
};

}  // namespace engine
