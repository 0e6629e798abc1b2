/*
 * Turns raycast results into script events and forwarded pointer events. The empty-space listener
 * polls input in Update, raycasts when a press begins and, if no hit lies on the UI layer, runs
 * its callback, which sends the registered code to the script dispatcher. The pass-through
 * component takes an event it received and executes it on objects found by a new raycast at the
 * same pointer data.
 */
#include "host/script/pointer_helpers.h"

#include <algorithm>

#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/base_raycaster.h"
#include "engine/ui/event_system.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {
namespace {

// The manager is looked up when the callback fires, not when it is made, so a listener may
// register before the manager exists or outlive it; the press is then dropped.
std::function<void()> SendCode(int code) {
  return [code] {
    if (!LuaManager::IsNull()) LuaManager::Instance()->DispathcLuaEvent(code);
  };
}

}  // namespace

void EventTriggerEmptyListener::RegisterEvent(int code) { callback = SendCode(code); }
void EventTriggerEmptyListener::RegisterClickEvent(int code) { clickCallback = SendCode(code); }

void EventTriggerEmptyListener::Start() {
  eventSystem = engine::EventSystem::current();
  if (!RaycastInCanvas.get()) RaycastInCanvas = sceneObject()->GetComponentInParent<engine::BaseRaycaster>();
}

void EventTriggerEmptyListener::Update() {
  const bool touchBegan = engine::Input::touchCount() > 0 && engine::Input::GetTouch(0)->phase == engine::TouchPhase::Began;
  if (!engine::Input::GetMouseButtonDown(0) && !touchBegan) return;
  CheckGuiRaycastObjects();
}

bool EventTriggerEmptyListener::CheckGuiRaycastObjects() {
  engine::EventSystem* es = eventSystem ? eventSystem : engine::EventSystem::current();
  auto data = std::make_shared<engine::PointerEventData>(es);
  data->position = engine::Input::touchCount() > 0 ? engine::Input::GetTouch(0)->position : engine::Input::mousePosition();
  std::vector<engine::RaycastResult> hits;
  // With neither an event system nor a raycaster the hit list stays empty, which counts as empty
  // space, so the callback still runs.
  if (es)
    es->RaycastAll(*data, hits);
  else if (auto* r = RaycastInCanvas.get())
    r->Raycast(*data, hits);
  const int ui = engine::Layers::NameToLayer("UI");
  for (auto& hit : hits)
    if (auto* go = hit.sceneObject.get(); go && go->layer() == ui) return true;
  if (callback) callback();
  return true;
}

void PassEventHander::PassEvent(engine::PointerEventData& data, engine::EventTriggerType kind) {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return;
  std::vector<engine::RaycastResult> hits;
  es->RaycastAll(data, hits);
  if (hits.empty()) return;
  const int ui = engine::Layers::NameToLayer("UI");
  engine::SceneObject* over = data.pointerCurrentRaycast.sceneObject.get();
  // The hits are collected first: a receiver may change what lies beneath.
  // The count is checked after each receiver, so a depth of 0 or less still reaches one object.
  std::vector<engine::Ref<engine::SceneObject>> targets;
  // Skipped hits do not use up depth: with depth 2 and hits overlay, A, filtered B, C, D, the
  // receivers are A and C.
  for (auto& hit : hits) {
    engine::SceneObject* go = hit.sceneObject.get();
    if (!go || go == over || go == sceneObject()) continue;
    if (std::any_of(filter.begin(), filter.end(), [go](const auto& f) { return f.get() == go; })) continue;
    if (isUI && go->layer() != ui) continue;
    targets.emplace_back(go);
    if (static_cast<int>(targets.size()) >= depth) break;
  }
  // Each target is read again through its Ref, because an earlier receiver may have destroyed it.
  for (auto& t : targets)
    if (auto* go = t.get()) engine::ExecuteEvent(go, kind, data);
}

bool EngineObjectExtend::IsNull(const engine::Transform* transform) {
  return !transform || transform->destroyRequested() || !transform->sceneObject() || transform->sceneObject()->destroyRequested();
}

}  // namespace Common::Utils
