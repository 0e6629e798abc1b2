#pragma once
// The events a component can take: a component implements the handler of each event it wants.
// The event system (and ExecuteEvent) finds handlers on an object's active, enabled components.
#include "engine/ui/event_data.h"

namespace engine {

// Event kinds; the values are those scripts see (Engine.UI.EventTriggerType).
enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  Drop = 6,
  Scroll = 7,
  UpdateSelected = 8,
  Select = 9,
  Deselect = 10,
  Move = 11,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14,
  Submit = 15,
  Cancel = 16,
};
inline constexpr int kEventTriggerTypeCount = 17;
// "PointerClick" for PointerClick; "" for a value out of range.
const char* EventTriggerTypeName(EventTriggerType kind);

struct PointerEnterHandler { virtual ~PointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& data) = 0; };
struct PointerExitHandler { virtual ~PointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& data) = 0; };
struct PointerDownHandler { virtual ~PointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& data) = 0; };
struct PointerUpHandler { virtual ~PointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& data) = 0; };
struct PointerClickHandler { virtual ~PointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& data) = 0; };
struct InitializePotentialDragHandler {
  virtual ~InitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};
struct BeginDragHandler { virtual ~BeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& data) = 0; };
struct DragHandler { virtual ~DragHandler() = default; virtual void OnDrag(PointerEventData& data) = 0; };
struct EndDragHandler { virtual ~EndDragHandler() = default; virtual void OnEndDrag(PointerEventData& data) = 0; };
struct DropHandler { virtual ~DropHandler() = default; virtual void OnDrop(PointerEventData& data) = 0; };
struct ScrollHandler { virtual ~ScrollHandler() = default; virtual void OnScroll(PointerEventData& data) = 0; };
struct UpdateSelectedHandler { virtual ~UpdateSelectedHandler() = default; virtual void OnUpdateSelected(BaseEventData& data) = 0; };
struct SelectHandler { virtual ~SelectHandler() = default; virtual void OnSelect(BaseEventData& data) = 0; };
struct DeselectHandler { virtual ~DeselectHandler() = default; virtual void OnDeselect(BaseEventData& data) = 0; };
struct MoveHandler { virtual ~MoveHandler() = default; virtual void OnMove(AxisEventData& data) = 0; };
struct SubmitHandler { virtual ~SubmitHandler() = default; virtual void OnSubmit(BaseEventData& data) = 0; };
struct CancelHandler { virtual ~CancelHandler() = default; virtual void OnCancel(BaseEventData& data) = 0; };

// Runs the handler of `kind` on every active, enabled component of `target` that implements it.
// Pointer kinds need PointerEventData, Move needs AxisEventData; other data is ignored for them.
// Returns true when at least one handler ran.
bool ExecuteEvent(SceneObject* target, EventTriggerType kind, BaseEventData& data);
// True when some active, enabled component of `target` implements the handler of `kind`.
bool CanHandleEvent(const SceneObject* target, EventTriggerType kind);
// The first object from `root` up through its parents that can handle `kind`; null if none.
SceneObject* GetEventHandler(SceneObject* root, EventTriggerType kind);
// Executes on GetEventHandler(root, kind); returns the object that handled it, or null.
SceneObject* ExecuteEventHierarchy(SceneObject* root, EventTriggerType kind, BaseEventData& data);

}  // namespace engine
