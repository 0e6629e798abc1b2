/*
 * Keeps a running engine's scene objects, scenes and behaviour lists, steps the behaviours through
 * each frame and carries out destruction. A behaviour gets a slot in behaviours_ when registered
 * and passes through pendingStart_ before the update loops will call it. Destruction requests
 * gather in pendingDestroy_ until FlushDestroyed drains them, while LoadScene and the destructor
 * destroy at once. A behaviour that goes leaves a null entry instead of shifting the list, so
 * loops running by index survive hooks that destroy objects.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/guarded.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world_slots.h"

namespace engine {
namespace {
World* g_current = nullptr;

}  // namespace

// Worlds nest: the one that was current is remembered here and restored by the destructor, so they
// must end in reverse order of creation.
World::World() : active_(std::make_unique<Scene>("Main")), previous_(g_current) { g_current = this; }

World::~World() {
  tasks_.StopAll();
  // Children go with their parents; destroy roots of every scene, then anything left.
  for (Scene* scene : LoadedScenes()) {
    // A copy, because each destruction takes its root out of the scene's own list.
    auto roots = scene->roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroySceneObjectNow(*it);
  }
  objects_.clear();
  g_current = previous_;
}

World& World::Current() {
  if (!g_current) throw std::logic_error("no engine world: create an engine::Engine first");
  return *g_current;
}

bool World::HasCurrent() { return g_current != nullptr; }

std::vector<Scene*> World::LoadedScenes() { return {active_.get(), &persistent_}; }

Scene& World::LoadScene(std::string name) {
  // The old roots go, last one first, while the old scene is still the active one. References to
  // that scene dangle once active_ is replaced below.
  auto roots = active_->roots();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroySceneObjectNow(*it);
  active_ = std::make_unique<Scene>(std::move(name));
  return *active_;
}

void World::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  // The whole tree that holds the object moves, starting from its topmost ancestor, since only
  // roots are listed in a scene.
  Transform* root = object->transform()->root();
  SceneObject* top = root->sceneObject();
  if (top->scene_ == &persistent_) return;
  top->scene_->RemoveRoot(top);
  persistent_.AddRoot(top);
  std::vector<Transform*> stack{root};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    // Every object stores its own scene pointer, so the walk has to visit all descendants.
    t->sceneObject()->scene_ = &persistent_;
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

SceneObject* World::CreateSceneObject(std::string name) {
  auto owned = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = owned.get();
  objects_.emplace(raw->GetInstanceID(), std::move(owned));
  return raw;
}

void World::RegisterBehaviour(Behaviour* b) {
  // Keeps behaviours_[b->slot_] == b, which lets removal work without a search.
  b->slot_ = behaviours_.size();
  behaviours_.push_back(b);
}

void World::UnregisterBehaviour(Behaviour* b) {
  // Testing that the slot still holds b keeps a repeated call from counting it dead twice.
  if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
    behaviours_[b->slot_] = nullptr;
    ++deadBehaviours_;
  }
  if (b->startPending_) {
    // startSlot_ may index either list, depending on whether the batch has already been swapped
    // out, so both are tried and the entry is compared with b.
    for (auto* list : {&pendingStart_, &startBatch_})
      if (b->startSlot_ < list->size() && (*list)[b->startSlot_] == b) (*list)[b->startSlot_] = nullptr;
    b->startPending_ = false;
  }
  tasks_.StopAll(b);
}

void World::QueueStart(Behaviour* b) {
  if (b->started_ || b->startPending_) return;
  b->startPending_ = true;
  b->startSlot_ = pendingStart_.size();
  pendingStart_.push_back(b);
}

void World::RunStarts() {
  // A non-empty batch means an outer RunStarts is still working on it, so a nested call returns.
  if (pendingStart_.empty() || !startBatch_.empty()) return;
  // Behaviours queued while starts run wait for the next frame. The batch is kept where a behaviour
  // destroyed by an earlier one's Start can be taken out of it (by its slot, without a search).
  startBatch_.swap(pendingStart_);
  for (size_t i = 0; i < startBatch_.size(); ++i) {
    Behaviour* b = startBatch_[i];
    if (!b) continue;
    startBatch_[i] = nullptr;
    if (!b->isActiveAndEnabled()) {
      // Still inactive: it keeps startPending_, gets a slot in the new queue and is tried again on
      // the next run.
      b->startSlot_ = pendingStart_.size();
      pendingStart_.push_back(b);
      continue;
    }
    // Both flags change before Start runs, so a QueueStart made from inside it does nothing.
    b->startPending_ = false;
    b->started_ = true;
    Guarded([b] { b->Start(); });
  }
  startBatch_.clear();
}

void World::RunUpdates() {
  // The count is fixed up front, so behaviours registered by an Update are not visited in this
  // pass. Entries are read by index because the vector may reallocate meanwhile.
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->started_ || !b->enabled_ || !b->sceneObject_->activeInHierarchy_) continue;
    try {
      b->Update();
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
}

void World::RunLateUpdates() {
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->started_ || !b->enabled_ || !b->sceneObject_->activeInHierarchy_) continue;
    try {
      b->LateUpdate();
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
}

void World::BroadcastApplicationQuit() {
  // Inactive and unstarted behaviours are told too, unlike in the pause broadcast.
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (Behaviour* b = behaviours_[i]) Guarded([b] { b->OnApplicationQuit(); });
}

void World::BroadcastApplicationPause(bool paused) {
  for (size_t i = 0; i < behaviours_.size(); ++i)
    if (Behaviour* b = behaviours_[i]; b && b->isActiveAndEnabled()) Guarded([b, paused] { b->OnApplicationPause(paused); });
}

void World::RequestDestroy(Object* object) {
  object->destroyRequested_ = true;
  pendingDestroy_.emplace_back(object);
}

void World::FlushDestroyed() {
  // Destroying may ask for more destruction (hooks); keep going until the list stays empty.
  while (!pendingDestroy_.empty()) {
    // Taking the batch out lets hooks append new requests without disturbing this loop.
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : batch)
      if (Object* o = ref.get()) DestroyNow(o);
  }
  // Compacts only when more than 64 entries are dead and they exceed a quarter of the list: 100
  // dead of 300 qualifies (400 > 300), 100 of 500 does not.
  if (deadBehaviours_ > 64 && deadBehaviours_ * 4 > behaviours_.size()) {
    size_t kept = 0;
    for (Behaviour* b : behaviours_) {
      if (!b) continue;
      b->slot_ = kept;
      behaviours_[kept++] = b;
    }
    behaviours_.resize(kept);
    deadBehaviours_ = 0;
  }
}

void World::DestroyNow(Object* object) {
  if (auto* so = dynamic_cast<SceneObject*>(object)) {
    DestroySceneObjectNow(so);
    return;
  }
  if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c) && c->sceneObject()) {
      Log::Error("Destroying the transform of a scene object is not allowed; destroy the scene object");
      // The refused request is withdrawn, so the transform does not stay marked as dying.
      c->destroyRequested_ = false;
      return;
    }
    if (SceneObject* owner = c->sceneObject()) owner->RemoveComponent(c);
    return;
  }
  delete object;  // a plain engine object owned by nobody else
}

void World::DestroySceneObjectNow(SceneObject* o) {
  auto it = objects_.find(o->GetInstanceID());
  if (it == objects_.end()) return;
  // Set before the children go, because each child checks its parent's flag below and skips
  // OnChildrenChanged on a parent that is itself being destroyed.
  o->destroyRequested_ = true;
  // Children first, deepest last-in first-out, so parents still exist in children's hooks.
  auto children = o->transform()->children();
  for (auto cit = children.rbegin(); cit != children.rend(); ++cit) DestroySceneObjectNow((*cit)->sceneObject());
  if (o->activeInHierarchy_) {
    for (auto& c : o->components_)
      if (c->IsBehaviour()) {
        auto* b = static_cast<Behaviour*>(c.get());
        if (b->enabledCalled_) {
          // Cleared first, so OnDisable runs once for each time it was marked enabled.
          b->enabledCalled_ = false;
          Guarded([b] { b->OnDisable(); });
        }
      }
  }
  for (auto cit = o->components_.rbegin(); cit != o->components_.rend(); ++cit) {
    Component* c = cit->get();
    Guarded([c] { c->OnDestroy(); });
    if (c->IsBehaviour()) UnregisterBehaviour(static_cast<Behaviour*>(c));
  }
  Transform* t = o->transform();
  if (t->parent_) {
    Transform* parent = t->parent_;
    world_slots::Remove(parent->children_, parent->childHoles_, static_cast<const Transform*>(t), t->slotHint_);
    t->parent_ = nullptr;
    if (!parent->sceneObject()->destroyRequested_) parent->OnChildrenChanged();
  } else if (o->scene_) {
    o->scene_->RemoveRoot(o);
  }
  // Clear weak handles before the memory goes, so hooks of others see null.
  auto owned = std::move(it->second);
  objects_.erase(it);
  owned.reset();
}

void Scene::AddRoot(SceneObject* o) {
  // The size counts holes as well, so the hint is the true index of the new entry.
  o->transform()->slotHint_ = roots_.size();
  roots_.push_back(o);
}

void Scene::RemoveRoot(SceneObject* o) {
  world_slots::Remove(roots_, holes_, static_cast<const SceneObject*>(o), o->transform()->slotHint_);
}

void Scene::CloseHoles() const {
  if (holes_ == 0) return;
  world_slots::Compact(roots_, holes_, [](SceneObject* r, size_t i) { r->transform()->slotHint_ = i; });
}

}  // namespace engine
