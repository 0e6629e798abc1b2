/*
 * Copies a scene object tree from the root down, rebuilding each object and copying its registered
 * fields through the class registry. CloneSceneObject turns away null and hands over to CloneTree,
 * which recurses into the children; UseTransformKind shares the transform replacement step with
 * it.
 */
#include "engine/core/object_clone.h"

#include "engine/core/reflect.h"

namespace engine {
namespace {

void CopyFields(const reflect::ClassInfo* cls, Object* to, const Object* from) {
  for (const reflect::ClassInfo* c = cls; c; c = c->base) {
    // Each ancestor's copy functions take a pointer of that ancestor's type, so both pointers are
    // converted again at every step up the base chain.
    void* dst = cls->FieldsOf(to, c);
    const void* src = cls->FieldsOf(from, c);
    if (!dst || !src) continue;
    for (const auto& f : c->fields)
      if (f.copy) f.copy(dst, src);
  }
}

// Replaces the transform with one of `kind` unless it already is one.
void ApplyKind(SceneObject* o, const reflect::ClassInfo* kind) {
  const reflect::ClassInfo* now = o->transform()->GetClass();
  if (now == kind || !kind->addComponent) return;
  kind->addComponent(o);
}

SceneObject* CloneTree(const SceneObject* src, Transform* parent) {
  SceneObject* o = SceneObject::Create(src->name());
  o->SetActive(false);
  if (parent) o->transform()->SetParent(parent, false);
  o->SetTag(src->tag());
  o->SetLayer(src->layer());
  if (const reflect::ClassInfo* tc = src->transform()->GetClass()) {
    // The kind is settled before the fields are copied, because this may replace the transform;
    // o->transform() is read again afterwards.
    ApplyKind(o, tc);
    CopyFields(tc, o->transform(), src->transform());
  }
  for (size_t i = 1; i < src->components().size(); ++i) {
    const Component* c = src->components()[i].get();
    const reflect::ClassInfo* cls = c->GetClass();
    if (!cls || !cls->addComponent) continue;  // C++-only components are not cloneable
    Component* copy = cls->addComponent(o);
    CopyFields(cls, copy, c);
  }
  for (Transform* child : src->transform()->children()) CloneTree(child->sceneObject(), o->transform());
  // Set last, so components, fields and children are in place before the copy can become active.
  o->SetActive(src->activeSelf());
  return o;
}

}  // namespace

SceneObject* CloneSceneObject(const SceneObject* original, Transform* parent) {
  if (!original) return nullptr;
  return CloneTree(original, parent);
}

bool UseTransformKind(SceneObject* o, std::string_view kind) {
  const auto& registry = reflect::Registry::Instance();
  const reflect::ClassInfo* cls = registry.Find(kind);
  const reflect::ClassInfo* transform = registry.Of<Transform>();
  if (!cls || !transform || !cls->IsA(transform)) return false;
  ApplyKind(o, cls);
  return true;
}

}  // namespace engine
