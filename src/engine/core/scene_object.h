#pragma once
// A named object in a scene: tag, layer, active flag, components and (through its transform) children.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"

namespace engine {

class Scene;

class SceneObject : public Object {
 public:
  // Created in the active scene, at its root.
  explicit SceneObject(std::string name = "New Scene Object");
  ~SceneObject() override;
  static SceneObject* Create(std::string name = "New Scene Object");

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }

  // Adds a component of T, running its creation hook (and enable hook when active) before returning.
  template <typename T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // Adds an already built component (used by reflection, which creates components by class).
  Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) out.push_back(t);
    return out;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Search every loaded scene for an active object by name, or by tag.
  static SceneObject* Find(std::string_view name);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);

 private:
  friend class World;
  friend class Transform;
  friend class Scene;
  Component* Attach(std::unique_ptr<Component> component);
  void RemoveComponent(Component* component);
  void ReplaceTransform(std::unique_ptr<Transform> transform);
  // Recomputes the cached hierarchy flag below this object and runs enable/disable hooks.
  void RefreshActive(bool parentActive);

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
