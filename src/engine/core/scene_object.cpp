/*
 * Implements scene objects and the life cycle of their components. Attach, RemoveComponent,
 * SetActive and Behaviour::SetEnabled decide when the hooks run, and share enabledCalled_ to keep
 * OnEnable and OnDisable paired. activeInHierarchy_ caches whether an object and its ancestors are
 * all active; RefreshActive pushes a change of it down the tree. The searches walk the loaded
 * scenes and use that flag to skip inactive branches.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <functional>

#include "engine/core/guarded.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {
namespace {
}  // namespace

SceneObject::SceneObject(std::string name) {
  Object::SetName(std::move(name));
  // Placed directly rather than through Attach, which would try to replace a transform that does
  // not exist yet. The transform stays in slot 0 from here on; ReplaceTransform relies on that.
  auto t = std::make_unique<Transform>();
  t->sceneObject_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
  // Without a current world the object belongs to no scene and scene_ stays null.
  if (World::HasCurrent()) {
    scene_ = &World::Current().activeScene();
    scene_->AddRoot(this);
  }
}

SceneObject::~SceneObject() {
  // Components go in reverse order; the transform last.
  while (!components_.empty()) components_.pop_back();
}

SceneObject* SceneObject::Create(std::string name) { return World::Current().CreateSceneObject(std::move(name)); }

// Takes ownership and returns the same pointer. A transform leaves early through ReplaceTransform,
// so it gets no Awake call here.
Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // A second transform replaces the first (a UI rectangle taking over a plain transform).
  if (auto* t = dynamic_cast<Transform*>(raw)) {
    component.release();
    ReplaceTransform(std::unique_ptr<Transform>(t));
    return t;
  }
  raw->sceneObject_ = this;
  components_.push_back(std::move(component));
  // Runs after the component is linked and listed, so Awake can already reach its object and its
  // siblings.
  Guarded([raw] { raw->Awake(); });
  // Awake may have asked for the component's destruction; it is then neither registered nor
  // enabled.
  if (raw->IsBehaviour() && !raw->destroyRequested()) {
    auto* b = static_cast<Behaviour*>(raw);
    World& world = World::Current();
    world.RegisterBehaviour(b);
    if (b->enabled_ && activeInHierarchy_) {
      // Set before the hook, so an OnEnable that disables its own behaviour gets the matching
      // OnDisable and a nested enable does not run the hook twice.
      b->enabledCalled_ = true;
      Guarded([b] { b->OnEnable(); });
      world.QueueStart(b);
    }
  }
  return raw;
}

// Tears down in the reverse sense of Attach: OnDisable if OnEnable had run, unregistering,
// OnDestroy, then the erase that frees the component. A component of another object is ignored.
void SceneObject::RemoveComponent(Component* component) {
  auto it = std::find_if(components_.begin(), components_.end(), [component](auto& c) { return c.get() == component; });
  if (it == components_.end()) return;
  if (component->IsBehaviour()) {
    auto* b = static_cast<Behaviour*>(component);
    if (b->enabledCalled_) {
      b->enabledCalled_ = false;
      Guarded([b] { b->OnDisable(); });
    }
    World::Current().UnregisterBehaviour(b);
  }
  Guarded([component] { component->OnDestroy(); });
  // The hooks may have changed the list; find the component again before erasing.
  it = std::find_if(components_.begin(), components_.end(), [component](auto& c) { return c.get() == component; });
  if (it != components_.end()) components_.erase(it);
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> transform) {
  transform->sceneObject_ = this;
  // Needs both transforms alive: the assignment to slot 0 below destroys the old one.
  transform->TakeOver(*transform_);
  Transform* raw = transform.get();
  components_[0] = std::move(transform);
  transform_ = raw;
  raw->OnTakenOver();
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->parent();
  // A root has no parent to hold it back and counts as having an active one. Under an inactive
  // parent only activeSelf_ changes, and RefreshActive returns without running hooks.
  RefreshActive(p ? p->sceneObject()->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) {
    // Children can only change if this one did.
    return;
  }
  // Updated before any hook runs, so hooks that query this object see the new state.
  activeInHierarchy_ = now;
  transform_->OnActiveChanged();
  World& world = World::Current();
  // Copies: hooks may add or remove components and children.
  std::vector<Ref<Behaviour>> behaviours;
  for (auto& c : components_)
    if (c->IsBehaviour()) behaviours.emplace_back(static_cast<Behaviour*>(c.get()));
  if (!now) {
    // Children see the change before the parent's own hooks, so a parent's OnDisable sees them inactive.
    for (Transform* child : std::vector<Transform*>(transform_->children())) child->sceneObject()->RefreshActive(false);
    for (auto& ref : behaviours) {
      Behaviour* b = ref.get();
      if (!b) continue;
      // Tasks stop even for a behaviour that was disabled already, since its tasks may still be
      // waiting.
      world.tasks().StopAll(b);
      if (b->enabledCalled_) {
        b->enabledCalled_ = false;
        Guarded([b] { b->OnDisable(); });
      }
    }
  } else {
    for (auto& ref : behaviours) {
      Behaviour* b = ref.get();
      // The flag is read again for each behaviour because an earlier OnEnable may have deactivated
      // the object; the remaining ones then stay off.
      if (!b || !b->enabled_ || b->enabledCalled_ || !activeInHierarchy_) continue;
      b->enabledCalled_ = true;
      Guarded([b] { b->OnEnable(); });
      world.QueueStart(b);
    }
    // Activation goes parent first, the opposite of deactivation. The current flag is passed
    // instead of true in case a hook above switched this object off again.
    for (Transform* child : std::vector<Transform*>(transform_->children()))
      if (child->sceneObject()) child->sceneObject()->RefreshActive(activeInHierarchy_);
  }
}

SceneObject* SceneObject::Find(std::string_view name) {
  // A path "a/b" names a root and a descendant path below it.
  auto slash = name.find('/');
  for (Scene* scene : World::Current().LoadedScenes()) {
    for (SceneObject* root : scene->roots()) {
      if (slash != std::string_view::npos) {
        if (root->name() == name.substr(0, slash) && root->activeInHierarchy_) {
          Transform* t = root->transform()->Find(name.substr(slash + 1));
          if (t && t->sceneObject()->activeInHierarchy_) return t->sceneObject();
        }
        continue;
      }
      if (!root->activeInHierarchy_) continue;
      if (root->name() == name) return root;
      // Depth first, testing each child before its descendants. An inactive child ends its branch,
      // as nothing below it can be active. The std::function lets the lambda call itself.
      std::function<SceneObject*(Transform*)> walk = [&](Transform* t) -> SceneObject* {
        for (Transform* c : t->children()) {
          if (!c->sceneObject()->activeInHierarchy_) continue;
          if (c->sceneObject()->name() == name) return c->sceneObject();
          if (SceneObject* f = walk(c)) return f;
        }
        return nullptr;
      };
      if (SceneObject* f = walk(root->transform())) return f;
    }
  }
  return nullptr;
}

// Results follow scene order, then root order, with parents before their children.
std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  std::function<void(Transform*)> walk = [&](Transform* t) {
    SceneObject* o = t->sceneObject();
    if (!o->activeInHierarchy_) return;
    if (o->tag_ == tag) out.push_back(o);
    for (Transform* c : t->children()) walk(c);
  };
  for (Scene* scene : World::Current().LoadedScenes())
    for (SceneObject* root : scene->roots()) walk(root->transform());
  return out;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  // Gathers every match before taking the first, so it costs as much as FindAllWithTag.
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

Transform* Component::transform() const { return sceneObject_ ? sceneObject_->transform() : nullptr; }

const std::string& Component::name() const {
  // The function returns a reference, so a component without an object needs a string that
  // outlives the call.
  static const std::string empty;
  return sceneObject_ ? sceneObject_->name() : empty;
}

// Components have no name of their own here: this renames the whole object.
void Component::SetName(std::string name) {
  if (sceneObject_) sceneObject_->SetName(std::move(name));
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // While the object is inactive only the wish is recorded; RefreshActive acts on enabled_ when
  // the object becomes active.
  if (!sceneObject_ || !sceneObject_->activeInHierarchy()) return;
  if (enabled && !enabledCalled_) {
    enabledCalled_ = true;
    Guarded([this] { OnEnable(); });
    World::Current().QueueStart(this);
  } else if (!enabled && enabledCalled_) {
    enabledCalled_ = false;
    Guarded([this] { OnDisable(); });
  }
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && sceneObject_ && sceneObject_->activeInHierarchy(); }

}  // namespace engine
