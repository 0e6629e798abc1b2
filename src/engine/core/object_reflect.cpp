// Script and template registration of objects, scene objects, components, transforms and scenes.
// Other folders register their own classes (and Engine.Object.Instantiate, which needs templates).
#include "engine/core/layers.h"
#include "engine/core/object_clone.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/lua/bind.h"
#include "engine/lua/class_arg.h"

namespace engine {
namespace {

// These free functions are the targets of the registration block at the end. They give scripts
// plain signatures: strings are returned as copies, and a std::optional parameter left empty gets
// its default from value_or.
int Id(Object& o) { return o.GetInstanceID(); }
std::string Name(Object& o) { return o.name(); }
void SetName(Object& o, std::string name) { o.SetName(std::move(name)); }
// Takes a pointer rather than a reference so that null can reach Object::Destroy, which ignores
// it. A second request for the same object is ignored too, since destroyRequested_ is already set.
void Destroy(Object* o) { Object::Destroy(o); }
// Unlike Destroy, this goes ahead even when a deferred destroy was already requested for the
// object.
void DestroyImmediate(Object* o) { Object::DestroyImmediate(o); }
SceneObject* NewSceneObject(std::optional<std::string> name) {
  return SceneObject::Create(name.value_or("New Scene Object"));
}
Component* AddComponentOf(SceneObject& o, lua::ClassArg type) {
  // A class without an addComponent function, such as Engine.Object's plain static or value
  // neighbours, has no way to be attached, so the call fails with the full class name in the
  // message instead of calling a null pointer.
  if (!type.cls->addComponent) throw std::invalid_argument(type.cls->fullName + " cannot be added as a component");
  return type.cls->addComponent(&o);
}
// Returns the first match in component order, or null. The other single-component lookups below go
// through here, so a change to the matching rule reaches them all; GetComponentsOf repeats the
// rule in its own loop.
Component* GetComponentOf(SceneObject& o, lua::ClassArg type) {
  for (auto& c : o.components()) {
    // Destroy is deferred, so a component can still be in the list after its removal was
    // requested. Scripts should no longer find it from that moment on.
    if (c->destroyRequested()) continue;
    const reflect::ClassInfo* cls = c->GetClass();
    // GetClass is null for a component whose class is not registered, and such a component never
    // matches. IsA accepts derived classes: asking for Engine.Behaviour finds any registered class
    // that has Behaviour among its bases.
    if (cls && cls->IsA(type.cls)) return c.get();
  }
  return nullptr;
}
// Collects with the same tests as GetComponentOf, in component order; with no match the result is
// an empty list rather than null.
std::vector<Component*> GetComponentsOf(SceneObject& o, lua::ClassArg type) {
  std::vector<Component*> out;
  for (auto& c : o.components()) {
    const reflect::ClassInfo* cls = c->GetClass();
    if (!c->destroyRequested() && cls && cls->IsA(type.cls)) out.push_back(c.get());
  }
  return out;
}
// Searches depth first, the object itself before its children. If child A has no match but A's own
// child A1 does, A1's component is returned even when A's next sibling B matches as well.
Component* GetComponentInChildrenOf(SceneObject& o, lua::ClassArg type, std::optional<bool> includeInactive) {
  // An inactive object has its own components skipped unless includeInactive is true, but the walk
  // still goes on into its children.
  if (includeInactive.value_or(false) || o.activeInHierarchy())
    if (Component* c = GetComponentOf(o, type)) return c;
  for (Transform* t : o.transform()->children())
    if (Component* c = GetComponentInChildrenOf(*t->sceneObject(), type, includeInactive)) return c;
  return nullptr;
}
SceneObject* FindObject(std::string name) { return SceneObject::Find(name); }
SceneObject* FindWithTag(std::string tag) { return SceneObject::FindWithTag(tag); }
Transform* SceneObjectTransform(SceneObject& o) { return o.transform(); }
std::string Tag(SceneObject& o) { return o.tag(); }
std::string LayerName(SceneObject& o) { return Layers::LayerToName(o.layer()); }
// Sets the layer by name. A negative index from NameToLayer means the name is unknown; throwing
// before SetLayer leaves the object on the layer it had.
void SetLayerName(SceneObject& o, std::string name) {
  int layer = Layers::NameToLayer(name);
  if (layer < 0) throw std::invalid_argument("no layer is named \"" + name + "\"");
  o.SetLayer(layer);
}
void SetTag(SceneObject& o, std::string t) { o.SetTag(std::move(t)); }

SceneObject* ComponentObject(Component& c) { return c.sceneObject(); }
// Component lookups are forwarded to the owning scene object, so the search covers all its
// components and can return c itself.
Component* ComponentGetComponent(Component& c, lua::ClassArg type) { return GetComponentOf(*c.sceneObject(), type); }
std::vector<Component*> ComponentGetComponents(Component& c, lua::ClassArg type) {
  return GetComponentsOf(*c.sceneObject(), type);
}
// The search starts at the component's own scene object, so a match there wins over one further
// down.
Component* ComponentGetInChildren(Component& c, lua::ClassArg type, std::optional<bool> includeInactive) {
  return GetComponentInChildrenOf(*c.sceneObject(), type, includeInactive);
}
Transform* ComponentTransform(Component& c) { return c.transform(); }

Transform* Parent(Transform& t) { return t.parent(); }
// Assigning the parent property has no room for a flag, so it always passes true for worldStays.
// Scripts that need false must call the SetParent method.
void SetParentProperty(Transform& t, Transform* p) { t.SetParent(p, true); }
// The default matches the parent property: leaving out worldStays gives true. CloneTree passes
// false for the same argument.
void SetParent(Transform& t, Transform* p, std::optional<bool> worldStays) { t.SetParent(p, worldStays.value_or(true)); }
Transform* Find(Transform& t, std::string path) { return t.Find(path); }
Transform* GetChild(Transform& t, int i) { return t.GetChild(i); }
// Leaving out world passes false here and in Rotate, the opposite of the default in SetParent.
void Translate(Transform& t, Vector3 d, std::optional<bool> world) { t.Translate(d, world.value_or(false)); }
void Rotate(Transform& t, Vector3 e, std::optional<bool> world) { t.Rotate(e, world.value_or(false)); }
void LookAt(Transform& t, Vector3 target) { t.LookAt(target); }

// World::Current() is asked again on every call, in this and the next three functions, so no world
// or scene pointer is held between script calls.
std::string ActiveSceneName() { return World::Current().activeScene().name(); }
void LoadScene(std::string name) { World::Current().LoadScene(std::move(name)); }
void DontDestroyOnLoad(SceneObject* o) { World::Current().DontDestroyOnLoad(o); }
// Returned by value, so the caller gets its own list and changing it does not alter the scene's
// roots.
std::vector<SceneObject*> RootObjects() { return World::Current().activeScene().roots(); }

// A copy of a scene object, or of a component's scene object with the copy's component at the same place.
Object* Instantiate(Object* original, Transform* parent) {
  // A scene object is cloned directly. A null parent is passed on as it is, and CloneTree then
  // leaves out the SetParent call.
  if (auto* so = dynamic_cast<SceneObject*>(original)) return CloneSceneObject(so, parent);
  if (auto* c = dynamic_cast<Component*>(original)) {
    // A component is not copied alone: its whole scene object is cloned, children included.
    SceneObject* copy = CloneSceneObject(c->sceneObject(), parent);
    const auto& src = c->sceneObject()->components();
    for (size_t i = 0; i < src.size(); ++i)
      if (src[i].get() == c && i < copy->components().size()) return copy->components()[i].get();
    return copy;
  }
  // Reached for a null original, since both casts then give null, and for an object that is
  // neither a scene object nor a component.
  return nullptr;
}

}  // namespace

// Runs when AutoRegister::RunAll first drains the pending list, not at the point of definition.
// The quoted names are what scripts use, so renaming one breaks scripts even though the C++ still
// builds. A property given one function has only a getter: id can be read, while name also has a
// setter. One function may serve twice, as Id does for id and GetInstanceID. Entries are keyed by
// C++ type, so the empty SceneFacade exists to give the Engine.Scene statics a type of their own.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<Object>("Engine.Object")
      .property<&Id>("id")
      .method<&Id>("GetInstanceID")
      .property<&Name, &SetName>("name")
      .staticMethod<&Destroy>("Destroy")
      .staticMethod<&DestroyImmediate>("DestroyImmediate")
      .staticMethod<&Instantiate>("Instantiate");

  ClassBuilder<SceneObject>("Engine.SceneObject")
      .base<Object>()
      .constructor<&NewSceneObject>()
      .staticMethod<&FindObject>("Find")
      .staticMethod<&FindWithTag>("FindWithTag")
      .property<&Tag, &SetTag>("tag")
      .property<&SceneObject::layer, &SceneObject::SetLayer>("layer")
      .property<&LayerName, &SetLayerName>("layerName")
      .property<&SceneObject::activeSelf, &SceneObject::SetActive>("active")
      .property<&SceneObject::activeInHierarchy>("activeInTree")
      .property<&SceneObjectTransform>("transform")
      .method<&SceneObject::SetActive>("SetActive")
      .method<&SceneObject::CompareTag>("CompareTag")
      .method<&AddComponentOf>("AddComponent")
      .method<&GetComponentOf>("GetComponent")
      .method<&GetComponentsOf>("GetComponents")
      .method<&GetComponentInChildrenOf>("GetComponentInChildren");

  ClassBuilder<Component>("Engine.Component")
      .base<Object>()
      .property<&ComponentObject>("sceneObject")
      .property<&ComponentTransform>("transform")
      .method<&ComponentGetComponent>("GetComponent")
      .method<&ComponentGetComponents>("GetComponents")
      .method<&ComponentGetInChildren>("GetComponentInChildren");

  ClassBuilder<Behaviour>("Engine.Behaviour")
      .base<Component>()
      .property<&Behaviour::enabled, &Behaviour::SetEnabled>("enabled")
      .property<&Behaviour::isActiveAndEnabled>("isActiveAndEnabled");

  ClassBuilder<Transform>("Engine.Transform")
      .base<Component>()
      .property<&Transform::position, &Transform::SetPosition>("position")
      .property<&Transform::localPosition, &Transform::SetLocalPosition>("localPosition")
      .property<&Transform::localScale, &Transform::SetLocalScale>("localScale")
      .property<&Transform::rotation, &Transform::SetRotation>("rotation")
      .property<&Transform::localRotation, &Transform::SetLocalRotation>("localRotation")
      .property<&Transform::eulerAngles, &Transform::SetEulerAngles>("euler")
      .property<&Transform::localEulerAngles, &Transform::SetLocalEulerAngles>("localEuler")
      .property<&Transform::lossyScale>("lossyScale")
      .property<&Transform::right>("right")
      .property<&Transform::up>("up")
      .property<&Transform::forward>("forward")
      .property<&Parent, &SetParentProperty>("parent")
      .property<&Transform::childCount>("childCount")
      .property<&Transform::root>("root")
      .method<&GetChild>("GetChild")
      .method<&SetParent>("SetParent")
      .method<&Find>("Find")
      .method<&Transform::GetSiblingIndex>("GetSiblingIndex")
      .method<&Transform::SetSiblingIndex>("SetSiblingIndex")
      .method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
      .method<&Transform::SetAsLastSibling>("SetAsLastSibling")
      .method<&Transform::TransformPoint>("TransformPoint")
      .method<&Transform::InverseTransformPoint>("InverseTransformPoint")
      .method<&Transform::TransformDirection>("TransformDirection")
      .method<&Transform::InverseTransformDirection>("InverseTransformDirection")
      .method<&Transform::IsChildOf>("IsChildOf")
      .method<&Translate>("Translate")
      .method<&Rotate>("Rotate")
      .method<&LookAt>("LookAt");

  ClassBuilder<Layers>("Engine.Layers")
      .staticMethod<&Layers::NameToLayer>("NameToLayer")
      .staticMethod<&Layers::LayerToName>("LayerToName")
      .staticMethod<&Layers::SetName>("SetName");

  struct SceneFacade {};
  ClassBuilder<SceneFacade>("Engine.Scene")
      .staticProperty<&ActiveSceneName>("activeName")
      .staticMethod<&LoadScene>("Load")
      .staticMethod<&DontDestroyOnLoad>("DontDestroyOnLoad")
      .staticMethod<&RootObjects>("RootObjects");
}

}  // namespace engine
