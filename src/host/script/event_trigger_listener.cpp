/*
 * Routes UI events that the engine delivers to a scene object into one replaceable handler per
 * event kind. The engine's overrides go through Call, while registration and lookup go through
 * Slot, so both must agree on which member serves which kind. The script form of SetEventHandle
 * stores a handler that forwards the event to the Lua manager under an id made from the object and
 * the kind. A drag flag set between begin and end of a drag suppresses clicks, and PassEvent hands
 * an event on to other objects under the pointer.
 */
#include "host/script/event_trigger_listener.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {

using engine::EventTriggerType;

// Repeated calls for one object give the same component, so handlers set through separate calls
// gather on it. A null object gives null.
EventTriggerListener* EventTriggerListener::Get(engine::SceneObject* go) {
  if (!go) return nullptr;
  if (auto* l = go->GetComponent<EventTriggerListener>()) return l;
  return go->AddComponent<EventTriggerListener>();
}

// A null object counts as id 0, so its click id is 0PointerClick.
std::string EventTriggerListener::EventId(const engine::SceneObject* go, EventTriggerType kind) {
  return std::to_string(go ? go->GetInstanceID() : 0) + engine::EventTriggerTypeName(kind);
}

// The one mapping from kind to member. A new kind needs a case here as well as an override that
// calls the same member; kinds without a case give null, which the callers test for.
EventTriggerListener::Handler* EventTriggerListener::Slot(EventTriggerType kind) {
  switch (kind) {
    case EventTriggerType::PointerEnter: return &onEnter;
    case EventTriggerType::PointerExit: return &onExit;
    case EventTriggerType::PointerDown: return &onDown;
    case EventTriggerType::PointerUp: return &onUp;
    case EventTriggerType::PointerClick: return &onClick;
    case EventTriggerType::Drag: return &onDrag;
    case EventTriggerType::Drop: return &onDrop;
    case EventTriggerType::Scroll: return &onScroll;
    case EventTriggerType::UpdateSelected: return &onUpdateSelect;
    case EventTriggerType::Select: return &onSelect;
    case EventTriggerType::Deselect: return &onDeSelect;
    case EventTriggerType::Move: return &onMove;
    case EventTriggerType::InitializePotentialDrag: return &onInitializePotentialDrag;
    case EventTriggerType::BeginDrag: return &onBeginDrag;
    case EventTriggerType::EndDrag: return &onDragEnd;
    case EventTriggerType::Submit: return &onSubmit;
    default: return nullptr;
  }
}

const EventTriggerListener::Handler* EventTriggerListener::HandlerFor(EventTriggerType kind) const {
  // The cast only lets a const method reuse Slot; nothing is changed through it.
  auto* h = const_cast<EventTriggerListener*>(this)->Slot(kind);
  return h && *h ? h : nullptr;
}

std::string EventTriggerListener::SetEventHandle(EventTriggerType eventType, Handler handle) {
  // Each kind has one handler, so this replaces the earlier one, and an empty handle clears it.
  if (Handler* slot = Slot(eventType)) *slot = std::move(handle);
  return EventId(sceneObject(), eventType);
}

std::string EventTriggerListener::SetEventHandle(EventTriggerType eventType) {
  std::string id = EventId(sceneObject(), eventType);
  switch (eventType) {
    case EventTriggerType::PointerEnter:
    case EventTriggerType::PointerExit:
    case EventTriggerType::PointerDown:
    case EventTriggerType::PointerUp:
    case EventTriggerType::PointerClick:
    case EventTriggerType::Drag:
    case EventTriggerType::BeginDrag:
    case EventTriggerType::EndDrag:
      // The handler captures a copy of the id and not this, so it keeps sending the id worked out
      // at registration.
      SetEventHandle(eventType, [id](engine::SceneObject*, engine::BaseEventData& data) {
        // An event can still arrive when there is no manager, for instance during shutdown; it is
        // then dropped.
        if (LuaManager::IsNull()) return;
        // The scripts get the engine's own event object; data made outside the event system is copied.
        std::shared_ptr<engine::BaseEventData> shared = data.weak_from_this().lock();
        // An empty pointer means no shared_ptr owns the data, so handing out the original could
        // leave a script with a dangling object. The copy keeps the pointer fields when there are
        // any, but changes a script makes to it do not reach the original.
        if (!shared) {
          if (auto* p = dynamic_cast<engine::PointerEventData*>(&data))
            shared = std::make_shared<engine::PointerEventData>(*p);
          else
            shared = std::make_shared<engine::BaseEventData>(data);
        }
        LuaManager::Instance()->DispathcLuaEvent(id, shared);
      });
      break;
    // Nothing is stored for these kinds, and a handler set earlier through the other overload
    // stays in place.
    default:
      break;
  }
  return id;
}

void EventTriggerListener::Call(Handler& h, engine::BaseEventData& d) {
  if (!h) return;
  Handler keep = h;  // the handler may replace itself
  keep(sceneObject(), d);
}

void EventTriggerListener::OnPointerClick(engine::PointerEventData& d) {
  // Keeps a release that ends a drag from also counting as a click. This works for a click
  // delivered before OnEndDrag, which clears the flag.
  if (m_Draging) return;
  Call(onClick, d);
}

void EventTriggerListener::OnBeginDrag(engine::PointerEventData& d) {
  // Set before the handler runs, so OnDraging() is already true inside it; OnEndDrag likewise
  // clears the flag first.
  m_Draging = true;
  Call(onBeginDrag, d);
}

void EventTriggerListener::OnEndDrag(engine::PointerEventData& d) {
  m_Draging = false;
  Call(onDragEnd, d);
}

void EventTriggerListener::OnApplicationQuit() {
  // Runs over the kind values 0 to 15 and empties each slot found, which also releases whatever
  // the handlers captured.
  for (int k = 0; k < 16; ++k)
    if (Handler* h = Slot(static_cast<EventTriggerType>(k))) *h = nullptr;
}

void EventTriggerListener::PassEvent(engine::PointerEventData& data, EventTriggerType kind) {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return;
  std::vector<engine::RaycastResult> hits;
  es->RaycastAll(data, hits);
  // Null when the event is over nothing, in which case every hit with an object receives the
  // event.
  engine::SceneObject* over = data.pointerCurrentRaycast.sceneObject.get();
  for (auto& hit : hits) {
    engine::SceneObject* go = hit.sceneObject.get();
    if (go && go != over) engine::ExecuteEvent(go, kind, data);
  }
}

}  // namespace Common::Utils
