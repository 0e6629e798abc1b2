#pragma once
// The host's pointer-event component: each of sixteen engine event kinds on its object goes to its own
// handler; the script form makes a handler that sends a script event whose id names the object and kind.
#include <functional>
#include <string>

#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_trigger.h"

namespace Common::Utils {

class EventTriggerListener : public engine::EventTrigger {
 public:
  using Handler = std::function<void(engine::SceneObject*, engine::BaseEventData&)>;

  static EventTriggerListener* Get(engine::SceneObject* go);
  // The id of `kind` on `go`: its decimal instance id followed by the kind's name (12345PointerClick).
  static std::string EventId(const engine::SceneObject* go, engine::EventTriggerType kind);

  // Stores `handle` for the kind (Cancel and values out of range store nothing); returns the event id.
  std::string SetEventHandle(engine::EventTriggerType eventType, Handler handle);
  // Script form: for PointerEnter/Exit/Down/Up/Click, Drag, BeginDrag and EndDrag a handler that sends
  // (event id, event data) through DispathcLuaEvent; the other kinds store nothing. Returns the id always.
  std::string SetEventHandle(engine::EventTriggerType eventType);
  bool OnDraging() const { return m_Draging; }
  // The handler stored for a kind (null when none); for tests and the scripts.
  const Handler* HandlerFor(engine::EventTriggerType kind) const;

  // Raycasts all UI at the event's position and runs `kind` on every hit other than the object the
  // event is over.
  static void PassEvent(engine::PointerEventData& data, engine::EventTriggerType kind);

  void OnPointerEnter(engine::PointerEventData& d) override { Call(onEnter, d); }
  void OnPointerExit(engine::PointerEventData& d) override { Call(onExit, d); }
  void OnPointerDown(engine::PointerEventData& d) override { Call(onDown, d); }
  void OnPointerUp(engine::PointerEventData& d) override { Call(onUp, d); }
  void OnPointerClick(engine::PointerEventData& d) override;
  void OnInitializePotentialDrag(engine::PointerEventData& d) override { Call(onInitializePotentialDrag, d); }
  void OnBeginDrag(engine::PointerEventData& d) override;
  void OnDrag(engine::PointerEventData& d) override { Call(onDrag, d); }
  void OnEndDrag(engine::PointerEventData& d) override;
  void OnDrop(engine::PointerEventData& d) override { Call(onDrop, d); }
  void OnScroll(engine::PointerEventData& d) override { Call(onScroll, d); }
  void OnUpdateSelected(engine::BaseEventData& d) override { Call(onUpdateSelect, d); }
  void OnSelect(engine::BaseEventData& d) override { Call(onSelect, d); }
  void OnDeselect(engine::BaseEventData& d) override { Call(onDeSelect, d); }
  void OnMove(engine::AxisEventData& d) override { Call(onMove, d); }
  void OnSubmit(engine::BaseEventData& d) override { Call(onSubmit, d); }
  void OnApplicationQuit() override;

  bool m_Draging = false;
  Handler onClick, onDown, onUp, onEnter, onExit, onSelect, onUpdateSelect, onDeSelect, onInitializePotentialDrag,
      onBeginDrag, onDrag, onDragEnd, onDrop, onScroll, onMove, onSubmit;

 private:
  Handler* Slot(engine::EventTriggerType kind);
  void Call(Handler& h, engine::BaseEventData& d);
};

}  // namespace Common::Utils
