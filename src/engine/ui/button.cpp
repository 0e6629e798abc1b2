#include "engine/ui/button.h"

namespace engine {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke(this);
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

void Button::OnSubmit(BaseEventData&) {
  Press();
  // Pressed look for a moment, as a tap would show.
  if (isActiveAndEnabled() && IsInteractable()) DoStateTransition(State::Pressed, true), EvaluateAndTransition(false);
}

}  // namespace engine
