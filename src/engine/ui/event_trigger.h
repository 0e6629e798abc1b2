#pragma once
// A component that takes every event kind on its object and runs the callbacks listed for that kind.
// Subclasses override the per-kind methods to react in code.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace engine {

class EventTrigger : public Behaviour,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public DropHandler,
                     public ScrollHandler,
                     public UpdateSelectedHandler,
                     public SelectHandler,
                     public DeselectHandler,
                     public MoveHandler,
                     public SubmitHandler,
                     public CancelHandler {
 public:
  using Callback = std::function<void(BaseEventData&)>;
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    std::vector<Callback> callback;
    // Calls written in templates, run before the callbacks (without the event data as argument).
    std::vector<PersistentCall> persistent;
  };
  std::vector<Entry> triggers;

  // Appends a callback to the entry of `kind`, making the entry when there is none.
  void AddListener(EventTriggerType kind, Callback callback);
  void RemoveAll(EventTriggerType kind);
  // Template form: [{"eventID": 4 or "PointerClick", "callback": [persistent calls]}, ...]. Throws on a
  // bad entry, naming it.
  void SetTriggersFromJson(const nlohmann::json& j);

  void OnPointerEnter(PointerEventData& data) override { Execute(EventTriggerType::PointerEnter, data); }
  void OnPointerExit(PointerEventData& data) override { Execute(EventTriggerType::PointerExit, data); }
  void OnPointerDown(PointerEventData& data) override { Execute(EventTriggerType::PointerDown, data); }
  void OnPointerUp(PointerEventData& data) override { Execute(EventTriggerType::PointerUp, data); }
  void OnPointerClick(PointerEventData& data) override { Execute(EventTriggerType::PointerClick, data); }
  void OnInitializePotentialDrag(PointerEventData& data) override { Execute(EventTriggerType::InitializePotentialDrag, data); }
  void OnBeginDrag(PointerEventData& data) override { Execute(EventTriggerType::BeginDrag, data); }
  void OnDrag(PointerEventData& data) override { Execute(EventTriggerType::Drag, data); }
  void OnEndDrag(PointerEventData& data) override { Execute(EventTriggerType::EndDrag, data); }
  void OnDrop(PointerEventData& data) override { Execute(EventTriggerType::Drop, data); }
  void OnScroll(PointerEventData& data) override { Execute(EventTriggerType::Scroll, data); }
  void OnUpdateSelected(BaseEventData& data) override { Execute(EventTriggerType::UpdateSelected, data); }
  void OnSelect(BaseEventData& data) override { Execute(EventTriggerType::Select, data); }
  void OnDeselect(BaseEventData& data) override { Execute(EventTriggerType::Deselect, data); }
  void OnMove(AxisEventData& data) override { Execute(EventTriggerType::Move, data); }
  void OnSubmit(BaseEventData& data) override { Execute(EventTriggerType::Submit, data); }
  void OnCancel(BaseEventData& data) override { Execute(EventTriggerType::Cancel, data); }

 protected:
  // Runs the callbacks of every entry of `kind`, in order.
  void Execute(EventTriggerType kind, BaseEventData& data);
};

}  // namespace engine
