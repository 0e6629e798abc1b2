#pragma once
// A button: a click (or submit) while interactable invokes onClick.
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  // What a click does, for code that presses the button directly.
  void Press();
};

}  // namespace engine
