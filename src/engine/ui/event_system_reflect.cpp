// The event system for scripts and templates: Engine.UI.EventSystem, Engine.UI.EventTrigger, the event
// data (Engine.UI.BaseEventData, PointerEventData, AxisEventData), Engine.UI.RaycastResult and the
// raycasters (Engine.UI.GraphicRaycaster, PhysicsRaycaster, Physics2DRaycaster).
#include <stdexcept>

#include "engine/core/transform.h"
#include "engine/lua/bind.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/physics_raycaster.h"

namespace engine {
namespace {

// Pairs each kind's name with its enum value, counting up from 0, so the number a script reads
// from the EventTriggerType table is the one KindOf accepts back.
std::vector<std::pair<std::string, long long>> Kinds() {
  std::vector<std::pair<std::string, long long>> out;
  for (int k = 0; k < kEventTriggerTypeCount; ++k) out.emplace_back(EventTriggerTypeName(static_cast<EventTriggerType>(k)), k);
  return out;
}

// Scripts pass kinds as plain integers, so the range is checked before the cast. Valid values run
// from 0 to kEventTriggerTypeCount - 1; the count itself and negative numbers throw, with the
// number in the message.
EventTriggerType KindOf(int kind) {
  if (kind < 0 || kind >= kEventTriggerTypeCount) throw std::runtime_error("unknown event kind " + std::to_string(kind));
  return static_cast<EventTriggerType>(kind);
}

// Event data handed to scripts is the shared object itself (the event system owns it).
std::shared_ptr<BaseEventData> Shared(BaseEventData& d) { return d.weak_from_this().lock(); }

EventSystem* Current() { return EventSystem::current(); }
SceneObject* Selected(EventSystem& es) { return es.currentSelectedObject(); }
// Drops the optional event data argument, so a selection made from a script reaches
// SetSelectedObject with null data. It is ignored while another selection change is running, and
// nil clears the selection.
void SetSelected(EventSystem& es, SceneObject* o) { es.SetSelectedObject(o); }
SceneObject* FirstSelected(EventSystem& es) { return es.firstSelectedObject.get(); }
void SetFirstSelected(EventSystem& es, SceneObject* o) { es.firstSelectedObject = Ref<SceneObject>(o); }
// The script form returns a list instead of filling one. The front-most-first order of the C++
// call is kept.
std::vector<std::shared_ptr<RaycastResult>> RaycastAll(EventSystem& es, std::shared_ptr<PointerEventData> data) {
  // The C++ call takes a reference, so nil has to be stopped before the dereference below.
  if (!data) throw std::runtime_error("RaycastAll: the pointer data is nil");
  std::vector<RaycastResult> hits;
  es.RaycastAll(*data, hits);
  std::vector<std::shared_ptr<RaycastResult>> out;
  out.reserve(hits.size());
  // Each hit is copied into its own shared object, because the local vector dies on return while a
  // script may keep a result for as long as it likes.
  for (auto& h : hits) out.push_back(std::make_shared<RaycastResult>(h));
  return out;
}
// A missing id means the mouse: nil becomes -1, while a finger id is passed through unchanged.
bool IsOver(EventSystem& es, std::optional<int> id) { return es.IsPointerOverObject(id.value_or(-1)); }
// Looks up the raw pointer, then recovers shared ownership through Shared, so the script holds the
// event system's own object and sees later changes to it. The downcast is sound because the
// pointer came from a PointerEventData. An unknown id gives nil.
std::shared_ptr<PointerEventData> PointerData(EventSystem& es, int id) {
  PointerEventData* p = es.GetPointerData(id);
  return p ? std::static_pointer_cast<PointerEventData>(Shared(*p)) : nullptr;
}
// Runs an event kind on one object's handlers, as the event system would.
bool Execute(SceneObject* target, int kind, std::shared_ptr<BaseEventData> data) {
  // Handlers receive the data by reference, so nil cannot be passed on. This check comes before
  // KindOf, so a call with both nil data and a bad kind reports the data.
  if (!data) throw std::runtime_error("Execute: the event data is nil");
  return ExecuteEvent(target, KindOf(kind), *data);
}
// Takes the same arguments and makes the same checks as Execute, but goes through
// ExecuteEventHierarchy and returns an object instead of a bool.
SceneObject* ExecuteHierarchy(SceneObject* target, int kind, std::shared_ptr<BaseEventData> data) {
  if (!data) throw std::runtime_error("ExecuteHierarchy: the event data is nil");
  return ExecuteEventHierarchy(target, KindOf(kind), *data);
}
SceneObject* HandlerOf(SceneObject* target, int kind) { return GetEventHandler(target, KindOf(kind)); }

// The data must be created by make_shared: when a script passes it to Execute, a listener added
// through AddListener gets it back from Shared, which finds an owner only for objects held by a
// shared_ptr.
std::shared_ptr<PointerEventData> NewPointerData(EventSystem* es) { return std::make_shared<PointerEventData>(es); }
std::shared_ptr<AxisEventData> NewAxisData(EventSystem* es) { return std::make_shared<AxisEventData>(es); }
EventSystem* DataSystem(BaseEventData& d) { return d.eventSystem(); }
SceneObject* DataSelected(BaseEventData& d) { return d.selectedObject(); }
bool DataUsed(BaseEventData& d) { return d.used(); }
void DataUse(BaseEventData& d) { d.Use(); }
// Returns a copy made at the time of the call. Writing to its fields from a script leaves the
// pointer data as it was, and a result kept from an earlier frame does not follow the pointer.
std::shared_ptr<RaycastResult> CurrentRaycast(PointerEventData& d) { return std::make_shared<RaycastResult>(d.pointerCurrentRaycast); }
std::shared_ptr<RaycastResult> PressRaycast(PointerEventData& d) { return std::make_shared<RaycastResult>(d.pointerPressRaycast); }
SceneObject* CurrentObject(PointerEventData& d) { return d.currentObject(); }
// The number matches the InputButton table registered below: 0 left, 1 right, 2 middle. A change
// to the order of PointerButton has to be made in that table too.
int Button(PointerEventData& d) { return static_cast<int>(d.button); }
void SetButton(PointerEventData& d, int b) { d.button = static_cast<PointerButton>(b); }
// Builds a new list on each call and skips references whose object is gone, so it can be shorter
// than d.hovered. With three entries of which one was destroyed, the script gets two.
std::vector<SceneObject*> Hovered(PointerEventData& d) {
  std::vector<SceneObject*> out;
  for (auto& h : d.hovered)
    if (h) out.push_back(h.get());
  return out;
}
// Like Button, this relies on the registered table (MoveDirection, 0 to 4) having the same order
// as the C++ enum.
int MoveDir(AxisEventData& d) { return static_cast<int>(d.moveDir); }

SceneObject* HitObject(RaycastResult& r) { return r.sceneObject.get(); }
// A script can keep a result longer than the raycaster that made it. The stored pointer is
// therefore only compared with the raycasters in BaseRaycaster::All() and not dereferenced; when
// none matches, the script gets nil.
BaseRaycaster* HitModule(RaycastResult& r) {
  for (BaseRaycaster* m : BaseRaycaster::All())
    if (m == r.module) return m;
  return nullptr;
}
// Stricter than the C++ isValid: the raycaster must also still be listed, so a kept result turns
// invalid once its raycaster is gone.
bool HitValid(RaycastResult& r) { return r.isValid() && HitModule(r); }

// Adapts a script function, which takes shared data, to the trigger's callback type, which takes a
// reference.
void AddListener(EventTrigger& t, int kind, std::function<void(std::shared_ptr<BaseEventData>)> fn) {
  // An empty function is refused here, at the call that passed it; EventTrigger::Execute would
  // otherwise skip it silently.
  if (!fn) throw std::runtime_error("AddListener: the callback is nil");
  // The lambda holds its own copy of fn, so the callback lives as long as its entry. Shared hands
  // over the dispatched object itself, so a Use() call in the script marks the data that later
  // handlers see.
  t.AddListener(KindOf(kind), [fn](BaseEventData& d) { fn(Shared(d)); });
}
void RemoveAll(EventTrigger& t, int kind) { t.RemoveAll(KindOf(kind)); }

// Asks a single raycaster directly, bypassing the event system. The hits keep the order in which
// the raycaster added them; nothing is sorted here.
std::vector<std::shared_ptr<RaycastResult>> RaycasterCast(BaseRaycaster& r, std::shared_ptr<PointerEventData> data) {
  if (!data) throw std::runtime_error("Raycast: the pointer data is nil");
  std::vector<RaycastResult> hits;
  r.Raycast(*data, hits);
  std::vector<std::shared_ptr<RaycastResult>> out;
  for (auto& h : hits) {
    // Names the raycaster on every hit, whatever Raycast left there, because HitModule and
    // HitValid depend on this pointer.
    h.module = &r;
    out.push_back(std::make_shared<RaycastResult>(h));
  }
  return out;
}

}  // namespace

// Selection has a getter only, so scripts change it through SetSelectedObject, which also
// deselects the previous object. The numbers in the enumeration tables are written by hand, except
// for EventTriggerType, which Kinds builds from the enum.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<EventSystem>("Engine.UI.EventSystem")
      .base<Behaviour>()
      .staticProperty<&Current>("current")
      .property<&Selected>("currentSelectedObject")
      .method<&SetSelected>("SetSelectedObject")
      .property<&FirstSelected, &SetFirstSelected>("firstSelectedObject")
      .property<&EventSystem::alreadySelecting>("alreadySelecting")
      .field<&EventSystem::sendNavigationEvents>("sendNavigationEvents")
      .field<&EventSystem::pixelDragThreshold>("pixelDragThreshold")
      .field<&EventSystem::multiClickInterval>("multiClickInterval")
      .field<&EventSystem::submitKey>("submitKey")
      .field<&EventSystem::cancelKey>("cancelKey")
      .method<&RaycastAll>("RaycastAll")
      .method<&IsOver>("IsPointerOverObject")
      .method<&PointerData>("GetPointerData")
      .staticMethod<&Execute>("Execute")
      .staticMethod<&ExecuteHierarchy>("ExecuteHierarchy")
      .staticMethod<&HandlerOf>("GetEventHandler");

  ClassBuilder<BaseEventData>("Engine.UI.BaseEventData")
      .property<&DataSystem>("eventSystem")
      .property<&DataSelected>("selectedObject")
      .property<&DataUsed>("used")
      .method<&DataUse>("Use");
  ClassBuilder<PointerEventData>("Engine.UI.PointerEventData")
      .base<BaseEventData>()
      .constructor<&NewPointerData>()
      .field<&PointerEventData::pointerId>("pointerId")
      .field<&PointerEventData::position>("position")
      .field<&PointerEventData::delta>("delta")
      .field<&PointerEventData::pressPosition>("pressPosition")
      .field<&PointerEventData::scrollDelta>("scrollDelta")
      .field<&PointerEventData::clickTime>("clickTime")
      .field<&PointerEventData::clickCount>("clickCount")
      .field<&PointerEventData::eligibleForClick>("eligibleForClick")
      .field<&PointerEventData::useDragThreshold>("useDragThreshold")
      .field<&PointerEventData::dragging>("dragging")
      .property<&Button, &SetButton>("button")
      .field<&PointerEventData::pointerEnter>("pointerEnter")
      .field<&PointerEventData::pointerPress>("pointerPress")
      .field<&PointerEventData::rawPointerPress>("rawPointerPress")
      .field<&PointerEventData::lastPress>("lastPress")
      .field<&PointerEventData::pointerDrag>("pointerDrag")
      .property<&CurrentObject>("pointerCurrentObject")
      .property<&CurrentRaycast>("pointerCurrentRaycast")
      .property<&PressRaycast>("pointerPressRaycast")
      .property<&Hovered>("hovered")
      .method<&PointerEventData::IsPointerMoving>("IsPointerMoving")
      .method<&PointerEventData::IsScrolling>("IsScrolling")
      .enumeration("InputButton", {{"Left", 0}, {"Right", 1}, {"Middle", 2}});
  ClassBuilder<AxisEventData>("Engine.UI.AxisEventData")
      .base<BaseEventData>()
      .constructor<&NewAxisData>()
      .field<&AxisEventData::moveVector>("moveVector")
      .property<&MoveDir>("moveDir")
      .enumeration("MoveDirection", {{"Left", 0}, {"Up", 1}, {"Right", 2}, {"Down", 3}, {"None", 4}});

  ClassBuilder<RaycastResult>("Engine.UI.RaycastResult")
      .property<&HitObject>("sceneObject")
      .property<&HitModule>("module")
      .property<&HitValid>("isValid")
      .field<&RaycastResult::distance>("distance")
      .field<&RaycastResult::index>("index")
      .field<&RaycastResult::depth>("depth")
      .field<&RaycastResult::sortingLayer>("sortingLayer")
      .field<&RaycastResult::sortingOrder>("sortingOrder")
      .field<&RaycastResult::worldPosition>("worldPosition")
      .field<&RaycastResult::worldNormal>("worldNormal")
      .field<&RaycastResult::screenPosition>("screenPosition");

  ClassBuilder<EventTrigger> trigger("Engine.UI.EventTrigger");
  trigger.base<Behaviour>()
      .method<&AddListener>("AddListener")
      .method<&RemoveAll>("RemoveAllListeners")
      .enumeration("EventTriggerType", Kinds());
  trigger.info().fields.push_back(
      {"triggers", [](void* o, const nlohmann::json& j) { static_cast<EventTrigger*>(o)->SetTriggersFromJson(j); },
       [](void* to, const void* from) {
         // Clones carry the template's calls only: code callbacks belong to whoever added them.
         auto* dst = static_cast<EventTrigger*>(to);
         // The target may already have entries; without clearing, copying onto it would add the
         // template's calls a second time.
         dst->triggers.clear();
         // The entry itself is kept even when it has no template calls. An entry with two
         // callbacks and one persistent call arrives with none and one, and a later AddListener
         // for that kind fills it.
         for (const auto& e : static_cast<const EventTrigger*>(from)->triggers) dst->triggers.push_back({e.eventID, {}, e.persistent});
       }});

  ClassBuilder<BaseRaycaster>("Engine.UI.BaseRaycaster").base<Behaviour>().method<&RaycasterCast>("Raycast");
  ClassBuilder<GraphicRaycaster>("Engine.UI.GraphicRaycaster")
      .base<BaseRaycaster>()
      .field<&GraphicRaycaster::ignoreReversedGraphics>("ignoreReversedGraphics")
      .field<&GraphicRaycaster::blockingObjects>("blockingObjects")
      .field<&GraphicRaycaster::blockingMask>("blockingMask")
      .enumeration("BlockingObjects", {{"None", 0}, {"TwoD", 1}, {"ThreeD", 2}, {"All", 3}});
  ClassBuilder<PhysicsRaycaster>("Engine.UI.PhysicsRaycaster")
      .base<BaseRaycaster>()
      .field<&PhysicsRaycaster::eventMask>("eventMask")
      .field<&PhysicsRaycaster::maxRayIntersections>("maxRayIntersections")
      .field<&PhysicsRaycaster::maxDistance>("maxDistance")
      .field<&PhysicsRaycaster::orthographicSize>("orthographicSize")
      .field<&PhysicsRaycaster::depth>("depth");
  ClassBuilder<Physics2DRaycaster>("Engine.UI.Physics2DRaycaster").base<PhysicsRaycaster>();
}

}  // namespace engine
