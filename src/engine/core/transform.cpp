/*
 * Keeps the tree of transforms and converts between local and world position, rotation and scale.
 * World matrices are cached and rebuilt on demand through the parent chain, while world rotation
 * and scale are worked out from local values at each call. World setters convert through the
 * current parent and hand the result to the local setters. Child and root lists can hold null
 * holes after a removal, so reordering closes them first.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world_slots.h"

namespace engine {

Transform::~Transform() = default;

void Transform::MarkDirty() {
  // The early return relies on a dirty transform having only dirty descendants; localToWorldMatrix
  // keeps to that by bringing the parents up to date before it clears its own flag.
  if (dirty_) {
    // Already dirty; children were marked when this one was.
    return;
  }
  dirty_ = true;
  ++s_changeStamp;
  ++changeCount_;
  for (Transform* c : children_)
    if (c) c->MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    localToWorld_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return localToWorld_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::position() const {
  const Matrix4x4& m = localToWorldMatrix();
  return Vector3{m.m03, m.m13, m.m23};
}

void Transform::SetPosition(const Vector3& p) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }
Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
void Transform::SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }

// Multiplies scales per axis and ignores rotation: 2 under a parent of 3 gives 6. With uneven
// scales under rotated parents this only approximates what the matrix does.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

Vector3 Transform::right() const { return rotation() * Vector3{1, 0, 0}; }
Vector3 Transform::up() const { return rotation() * Vector3{0, 1, 0}; }
Vector3 Transform::forward() const { return rotation() * Vector3{0, 0, 1}; }

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
// Directions are rotated without scaling, whereas TransformVector goes through the matrix and
// takes the scale too.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& euler, bool worldSpace) {
  Quaternion q = Quaternion::Euler(euler);
  // Multiplying on the left turns about the world axes, on the right about the transform's own
  // axes.
  if (worldSpace) SetRotation(q * rotation());
  else SetLocalRotation(localRotation_ * q);
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 dir = target - position();
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* other) const {
  // Starts at this transform, so the answer is true for itself; SetParent counts on that to refuse
  // a transform as its own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent: a transform cannot become a child of its own descendant");
    return;
  }
  Vector3 worldPos;
  Quaternion worldRot;
  Vector3 worldScale;
  // Read before parent_ changes, since these getters walk the old chain.
  if (worldPositionStays) {
    worldPos = position();
    worldRot = rotation();
    worldScale = lossyScale();
  }
  SceneObject* self = sceneObject();
  Transform* oldParent = parent_;
  if (parent_) {
    world_slots::Remove(parent_->children_, parent_->childHoles_, static_cast<const Transform*>(this), slotHint_);
  } else if (self && self->scene_) {
    self->scene_->RemoveRoot(self);
  }
  parent_ = parent;
  Scene* scene = parent ? parent->sceneObject()->scene_ : (self ? self->scene_ : nullptr);
  if (parent) {
    slotHint_ = parent->children_.size();
    parent->children_.push_back(this);
  }
  else if (scene) scene->AddRoot(self);
  // A parent in another scene pulls the whole subtree over, as each object stores its own scene.
  if (self && scene && self->scene_ != scene) {
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->sceneObject()->scene_ = scene;
      for (Transform* c : t->children()) stack.push_back(c);
    }
  }
  // Cleared so that MarkDirty cannot return early: the change counters must step and the
  // descendants be marked even if this transform was dirty already.
  dirty_ = false;
  MarkDirty();
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vector3 parentScale = parent ? parent->lossyScale() : Vector3{1, 1, 1};
    // Divides out the new parent's scale per axis: world 6 under 3 becomes local 2. A zero axis
    // cannot be divided out, so the world value is kept.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    SetLocalScale(Vector3{safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                          safeDiv(worldScale.z, parentScale.z)});
  }
  // Enable and disable hooks may run here, so the lists, scene and pose are settled first.
  if (self) self->RefreshActive(parent ? parent->sceneObject()->activeInHierarchy() : true);
  if (oldParent) oldParent->OnChildrenChanged();
  if (parent) parent->OnChildrenChanged();
  OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
  const auto& list = children();
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return list[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    return static_cast<int>(world_slots::Find(parent_->children(), this, slotHint_));
  }
  SceneObject* self = sceneObject();
  if (!self || !self->scene_) return 0;
  return static_cast<int>(world_slots::Find(self->scene_->roots(), static_cast<const SceneObject*>(self), slotHint_));
}

void Transform::SetSiblingIndex(int index) {
  auto move = [index](auto& list, auto* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the erase, when the list's size is the last valid slot: in A, B, C, moving A
    // to 5 clamps to 2 and gives B, C, A.
    size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
  };
  if (parent_) {
    parent_->CloseChildHoles();
    move(parent_->children_, this);
    parent_->OnChildrenChanged();
  } else if (SceneObject* self = sceneObject(); self && self->scene_) {
    self->scene_->CloseHoles();
    move(self->scene_->roots_, self);
  }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Empty parts are skipped, so "a//b" equals "a/b", and an empty path gives null. The first child
// with a matching name is taken without backtracking: a later namesake that holds the rest of the
// path is not tried.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : at->children())
      if (c->sceneObject()->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match can
// win over a shallower one.
Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children()) {
    if (c->sceneObject()->name() == name) return c;
    if (Transform* f = c->FindDeep(name)) return f;
  }
  return nullptr;
}

void Transform::TakeOver(Transform& old) {
  localPosition_ = old.localPosition_;
  localRotation_ = old.localRotation_;
  localScale_ = old.localScale_;
  parent_ = old.parent_;
  slotHint_ = old.slotHint_;
  // Closed first because the loop below dereferences every child.
  old.CloseChildHoles();
  children_ = std::move(old.children_);
  old.children_.clear();
  for (Transform* c : children_) c->parent_ = this;
  // Replaced in the same slot, so the sibling order and the copied slotHint_ still hold.
  if (parent_) std::replace(parent_->children_.begin(), parent_->children_.end(), &old, this);
  old.parent_ = nullptr;
  dirty_ = true;
}

void Transform::CloseChildHoles() const {
  if (childHoles_ == 0) return;
  // Survivors shift down, so their hints are rewritten: in A, null, C, the hint of C goes from 2
  // to 1.
  world_slots::Compact(children_, childHoles_, [](Transform* c, size_t i) { c->slotHint_ = i; });
}

}  // namespace engine
