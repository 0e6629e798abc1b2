/*
 * Finds the components of an object that implement a given event and calls them. Dispatch ties
 * each event kind to its handler interface and serves both as a query, with null data, and as a
 * call. ExecuteEvent uses it in both ways, first to collect and then to run, while CanHandleEvent
 * only queries. GetEventHandler climbs the parents with that query, and ExecuteEventHierarchy runs
 * the event on the object it finds.
 */
#include "engine/ui/event_handlers.h"

#include <array>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

// Indexed by the enum's value, so the order must match EventTriggerType: PointerClick is 4 and
// picks the fifth entry. A name left out at the end would compile and leave a null pointer.
constexpr const char* kKindNames[kEventTriggerTypeCount] = {
    "PointerEnter", "PointerExit", "PointerDown", "PointerUp", "PointerClick", "Drag",
    "Drop", "Scroll", "UpdateSelected", "Select", "Deselect", "Move",
    "InitializePotentialDrag", "BeginDrag", "EndDrag", "Submit", "Cancel"};

// Behaviours must be enabled as well as active; for other components an active object is enough.
bool Live(const Component* c) {
  if (c->destroyRequested()) return false;
  if (c->IsBehaviour()) return static_cast<const Behaviour*>(c)->isActiveAndEnabled();
  return c->sceneObject() && c->sceneObject()->activeInHierarchy();
}

// Calls the handler when `c` implements the one of `kind`; returns whether it does.
bool Dispatch(Component* c, EventTriggerType kind, BaseEventData* data) {
  // Null both in a query and when the data is of another type. In either case the pointer handlers
  // below are not called.
  auto* pointer = data ? dynamic_cast<PointerEventData*>(data) : nullptr;
  // The result tells whether the component implements the interface, not whether the handler was
  // called. A PointerClick sent with plain BaseEventData still returns true for a click handler,
  // although OnPointerClick is skipped.
  auto call = [&](auto* handler, auto&& fn) {
    if (!handler) return false;
    if (data) fn(handler);
    return true;
  };
  switch (kind) {
    case EventTriggerType::PointerEnter:
      return call(dynamic_cast<PointerEnterHandler*>(c), [&](auto* h) { if (pointer) h->OnPointerEnter(*pointer); });
    case EventTriggerType::PointerExit:
      return call(dynamic_cast<PointerExitHandler*>(c), [&](auto* h) { if (pointer) h->OnPointerExit(*pointer); });
    case EventTriggerType::PointerDown:
      return call(dynamic_cast<PointerDownHandler*>(c), [&](auto* h) { if (pointer) h->OnPointerDown(*pointer); });
    case EventTriggerType::PointerUp:
      return call(dynamic_cast<PointerUpHandler*>(c), [&](auto* h) { if (pointer) h->OnPointerUp(*pointer); });
    case EventTriggerType::PointerClick:
      return call(dynamic_cast<PointerClickHandler*>(c), [&](auto* h) { if (pointer) h->OnPointerClick(*pointer); });
    case EventTriggerType::Drag:
      return call(dynamic_cast<DragHandler*>(c), [&](auto* h) { if (pointer) h->OnDrag(*pointer); });
    case EventTriggerType::Drop:
      return call(dynamic_cast<DropHandler*>(c), [&](auto* h) { if (pointer) h->OnDrop(*pointer); });
    case EventTriggerType::Scroll:
      return call(dynamic_cast<ScrollHandler*>(c), [&](auto* h) { if (pointer) h->OnScroll(*pointer); });
    case EventTriggerType::UpdateSelected:
      return call(dynamic_cast<UpdateSelectedHandler*>(c), [&](auto* h) { h->OnUpdateSelected(*data); });
    case EventTriggerType::Select:
      return call(dynamic_cast<SelectHandler*>(c), [&](auto* h) { h->OnSelect(*data); });
    case EventTriggerType::Deselect:
      return call(dynamic_cast<DeselectHandler*>(c), [&](auto* h) { h->OnDeselect(*data); });
    case EventTriggerType::Move:
      return call(dynamic_cast<MoveHandler*>(c), [&](auto* h) {
        if (auto* axis = dynamic_cast<AxisEventData*>(data)) h->OnMove(*axis);
      });
    case EventTriggerType::InitializePotentialDrag:
      return call(dynamic_cast<InitializePotentialDragHandler*>(c),
                  [&](auto* h) { if (pointer) h->OnInitializePotentialDrag(*pointer); });
    case EventTriggerType::BeginDrag:
      return call(dynamic_cast<BeginDragHandler*>(c), [&](auto* h) { if (pointer) h->OnBeginDrag(*pointer); });
    case EventTriggerType::EndDrag:
      return call(dynamic_cast<EndDragHandler*>(c), [&](auto* h) { if (pointer) h->OnEndDrag(*pointer); });
    case EventTriggerType::Submit:
      return call(dynamic_cast<SubmitHandler*>(c), [&](auto* h) { h->OnSubmit(*data); });
    case EventTriggerType::Cancel:
      return call(dynamic_cast<CancelHandler*>(c), [&](auto* h) { h->OnCancel(*data); });
  }
  // Reached only by a value outside the enum, which no component handles.
  return false;
}

}  // namespace

const char* EventTriggerTypeName(EventTriggerType kind) {
  int i = static_cast<int>(kind);
  return i >= 0 && i < kEventTriggerTypeCount ? kKindNames[i] : "";
}

bool ExecuteEvent(SceneObject* targetObject, EventTriggerType kind, BaseEventData& data) {
  // Held through a handle, since a null target is allowed and simply returns false.
  const Ref<SceneObject> target(targetObject);
  if (!target || !target->activeInHierarchy()) return false;
  // Handlers may add or remove components: collect first, then call those not destroyed meanwhile. One
  // that an earlier handler deactivated (a button hiding itself on its click) still gets the event it was
  // collected for, so every listener on the pressed object hears the press.
  std::array<Ref<Component>, 8> local;
  // Overflow for objects with more than eight matching components. The first eight stay in the
  // local array, and the tenth, for example, is more[1].
  std::vector<Ref<Component>> more;
  size_t count = 0;
  for (auto& c : target->components()) {
    // Null data makes this a pure test, so no handler runs while the component list is being
    // walked.
    if (!Live(c.get()) || !Dispatch(c.get(), kind, nullptr)) continue;
    if (count < local.size()) local[count] = Ref<Component>(c.get());
    else more.emplace_back(c.get());
    ++count;
  }
  bool handled = false;
  for (size_t i = 0; i < count; ++i) {
    Component* c = i < local.size() ? local[i].get() : more[i - local.size()].get();
    // The handle is empty if an earlier handler caused the component to be destroyed. Skipped
    // components do not count as handled.
    if (!c || c->destroyRequested()) continue;
    Dispatch(c, kind, &data);
    handled = true;
  }
  return handled;
}

// Applies the same test as ExecuteEvent's collecting pass but stops at the first match and calls
// nothing.
bool CanHandleEvent(const SceneObject* target, EventTriggerType kind) {
  if (!target || !target->activeInHierarchy()) return false;
  for (auto& c : target->components())
    if (Live(c.get()) && Dispatch(c.get(), kind, nullptr)) return true;
  return false;
}

SceneObject* GetEventHandler(SceneObject* root, EventTriggerType kind) {
  // Starts at the root object itself, so the nearest handler wins; a null root gives null.
  for (Transform* t = root ? root->transform() : nullptr; t; t = t->parent())
    if (CanHandleEvent(t->sceneObject(), kind)) return t->sceneObject();
  return nullptr;
}

// Only the nearest handling object gets the event; it does not travel on to handlers further up.
SceneObject* ExecuteEventHierarchy(SceneObject* root, EventTriggerType kind, BaseEventData& data) {
  const Ref<SceneObject> handler(GetEventHandler(root, kind));
  if (handler && ExecuteEvent(handler.get(), kind, data)) return handler.get();  // null if it destroyed itself
  return nullptr;
}

SceneObject* BaseEventData::selectedObject() const {
  return eventSystem_ ? eventSystem_->currentSelectedObject() : nullptr;
}

// Passes this event along, so the Deselect and Select handlers receive the data of the event that
// caused the change. Without an event system it does nothing.
void BaseEventData::SetSelectedObject(SceneObject* object) {
  if (eventSystem_) eventSystem_->SetSelectedObject(object, this);
}

}  // namespace engine
