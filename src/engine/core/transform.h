#pragma once
// Position, rotation and scale of a scene object, its parent and its ordered children.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/matrix4x4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector3.h"

namespace engine {

class Transform : public Component {
 public:
  ~Transform() override;

  const Vector3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) { localPosition_ = p; MarkDirty(); }
  const Quaternion& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q) { localRotation_ = q; MarkDirty(); }
  const Vector3& localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) { localScale_ = s; MarkDirty(); }
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& euler);

  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& euler);
  Vector3 lossyScale() const;

  Vector3 right() const;
  Vector3 up() const;
  Vector3 forward() const;

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;
  void Translate(const Vector3& delta, bool worldSpace = false);
  void Rotate(const Vector3& euler, bool worldSpace = false);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3{0, 1, 0});

  Transform* parent() const { return parent_; }
  // Moves under a new parent (null: scene root). worldPositionStays keeps the world placement.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  bool IsChildOf(const Transform* other) const;

  int childCount() const { return static_cast<int>(children().size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const {
    if (childHoles_) CloseChildHoles();
    return children_;
  }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Bumped whenever a transform whose world matrix was computed changes: caches of world placements
  // (the UI raycaster's screen rectangles) are valid while it stays the same.
  static unsigned long long changeStamp() { return s_changeStamp; }
  // Bumped with it for this transform (and, through MarkDirty, its descendants).
  unsigned long long changeCount() const { return changeCount_; }
  // What this transform places changed without its matrix changing (a UI rectangle's size).
  void MarkChanged() {
    ++changeCount_;
    ++s_changeStamp;
  }

  // A child by name, or by a path of names "a/b/c"; direct children only at each level.
  Transform* Find(std::string_view path) const;
  // Depth-first search of the whole subtree by name (not including this one).
  Transform* FindDeep(std::string_view name) const;

 protected:
  friend class SceneObject;
  friend class World;
  friend class Scene;
  void MarkDirty();
  // Hooks for transforms that lay themselves out (UI rectangles): after this one moved to another parent,
  // after its list of children changed, after its object's activeInTree changed, after it replaced the
  // object's previous transform.
  virtual void OnParentChanged() {}
  virtual void OnChildrenChanged() {}
  virtual void OnActiveChanged() {}
  virtual void OnTakenOver() {}
  // Copies placement, parent and children from the transform this one replaces.
  void TakeOver(Transform& old);
  // Children taken out by the world's destroy pass leave holes until the list is next read.
  void CloseChildHoles() const;

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_ = Quaternion::identity;
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  mutable std::vector<Transform*> children_;  // null where a destroyed child was, until closed
  mutable size_t childHoles_ = 0;
  mutable size_t slotHint_ = 0;  // likely index in the parent's children or the scene's roots
  mutable Matrix4x4 localToWorld_;
  mutable bool dirty_ = true;
  unsigned long long changeCount_ = 0;
  static inline unsigned long long s_changeStamp = 0;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (includeInactive || activeInHierarchy_)
    if (T* t = GetComponent<T>()) return t;
  for (Transform* c : transform_->children())
    if (T* t = c->sceneObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (T* found = t->sceneObject()->GetComponent<T>()) return found;
  return nullptr;
}

}  // namespace engine
