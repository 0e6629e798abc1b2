/*
 * Pointer, selection and enable events are reduced to one visual state, shown as a tint, a sprite
 * or a trigger name. The handlers store flags for pointer inside, pointer down and selected;
 * EvaluateAndTransition then derives the state through currentState and hands it to
 * DoStateTransition. A tint with a duration is only set up there, and Update carries it forward
 * frame by frame. Enabling, canvas changes and a new target graphic apply the state at once,
 * without a fade.
 */
#include "engine/ui/selectable.h"

#include <nlohmann/json.hpp>

#include "engine/core/math/math_json.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/assets/texture.h"
#include "engine/ui/image.h"

namespace engine {

// While this is null, DoStateTransition leaves the Animation transition without effect.
void (*Selectable::animationTrigger)(Selectable*, const std::string&) = nullptr;

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A control that is switched off gives up the selection, but only if the event system still
  // names it as current, so another object's selection is not cleared.
  if (!on && hasSelection_)
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedObject() == sceneObject())
      es->SetSelectedObject(nullptr);
  EvaluateAndTransition(false);
}

// Only keys that are present are written, so a template giving just pressedColor keeps the values
// c already had for the rest.
void from_json(const nlohmann::json& j, ColorBlock& c) {
  if (!j.is_object()) throw nlohmann::json::type_error::create(302, "colors must be an object", &j);
  if (j.contains("normalColor")) c.normalColor = j["normalColor"].get<Color>();
  if (j.contains("highlightedColor")) c.highlightedColor = j["highlightedColor"].get<Color>();
  if (j.contains("pressedColor")) c.pressedColor = j["pressedColor"].get<Color>();
  if (j.contains("selectedColor")) c.selectedColor = j["selectedColor"].get<Color>();
  if (j.contains("disabledColor")) c.disabledColor = j["disabledColor"].get<Color>();
  if (j.contains("colorMultiplier")) c.colorMultiplier = j["colorMultiplier"].get<float>();
  if (j.contains("fadeDuration")) c.fadeDuration = j["fadeDuration"].get<float>();
}

Graphic* Selectable::targetGraphic() const {
  // Found lazily: templates set the path after the component was added, and may add the graphic later.
  if (!targetGraphic_) {
    // An empty path means the graphic on this same object. A search that finds nothing leaves the
    // reference null, so the next call searches again.
    SceneObject* o = targetGraphicPath.empty() ? sceneObject() : ResolveObjectPath(this, targetGraphicPath);
    if (o) const_cast<Selectable*>(this)->targetGraphic_ = Ref<Graphic>(o->GetComponent<Graphic>());
  }
  return targetGraphic_.get();
}

void Selectable::SetTargetGraphic(Graphic* g) {
  targetGraphic_ = Ref<Graphic>(g);
  // Instant, so the new graphic does not start with a fade from whatever tint it had.
  EvaluateAndTransition(true);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(sceneObject()); }

// The order of the tests is the priority. Pressed needs the button held and the pointer inside:
// dragging off a held control shows Selected if it has the selection, otherwise Normal, and
// dragging back shows Pressed again.
Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (hasSelection_) return State::Selected;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::Select() {
  EventSystem* es = EventSystem::current();
  // A selection change already under way is left to finish instead of starting another inside it.
  if (es && !es->alreadySelecting()) es->SetSelectedObject(sceneObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsInteractable()) {
    EventSystem* es = e.eventSystem() ? e.eventSystem() : EventSystem::current();
    if (es && !es->alreadySelecting()) es->SetSelectedObject(sceneObject(), &e);
  }
  // Recorded even when not interactable: currentState tests Disabled first, so the press shows
  // only if interaction is allowed again while the button is held.
  pointerDown_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointerDown_ = false;
  EvaluateAndTransition(false);
}

void Selectable::OnSelect(BaseEventData&) {
  hasSelection_ = true;
  EvaluateAndTransition(false);
}

void Selectable::OnDeselect(BaseEventData&) {
  hasSelection_ = false;
  EvaluateAndTransition(false);
}

void Selectable::OnMove(AxisEventData&) {}

void Selectable::Awake() {}

void Selectable::OnEnable() { EvaluateAndTransition(true); }

void Selectable::OnDisable() {
  // Without this reset, a hover or press from before the disable would still count at the next
  // OnEnable.
  pointerInside_ = pointerDown_ = hasSelection_ = false;
  // Called directly because EvaluateAndTransition returns early for an inactive component, which
  // could lose the reset to Normal.
  DoStateTransition(State::Normal, true);
}

void Selectable::OnCanvasHierarchyChanged() { EvaluateAndTransition(true); }

void Selectable::Update() {
  // A duration of zero means no fade is running.
  if (fadeDuration_ <= 0) return;
  Graphic* g = targetGraphic();
  fadeElapsed_ += Time::unscaledFrameTime();
  // With a duration of 0.1 and 0.025 elapsed, t is 0.25. Capping at 1 makes the last step land
  // exactly on fadeTo_, however long the frame was.
  float t = fadeElapsed_ >= fadeDuration_ ? 1.f : fadeElapsed_ / fadeDuration_;
  if (g) g->SetTint(Color::Lerp(fadeFrom_, fadeTo_, t));
  if (t >= 1) fadeDuration_ = 0;
}

void Selectable::EvaluateAndTransition(bool instant) {
  if (!isActiveAndEnabled()) return;
  DoStateTransition(currentState(), instant);
}

void Selectable::DoStateTransition(State state, bool instant) {
  switch (transition) {
    case Transition::None: return;
    case Transition::ColorTint: {
      Graphic* g = targetGraphic();
      if (!g) return;
      Color c = colors.normalColor;
      switch (state) {
        case State::Normal: break;
        case State::Highlighted: c = colors.highlightedColor; break;
        case State::Pressed: c = colors.pressedColor; break;
        case State::Selected: c = colors.selectedColor; break;
        case State::Disabled: c = colors.disabledColor; break;
      }
      // The multiplier scales alpha as well and nothing is clamped here: 0.5 turns the default
      // disabled alpha of 0.502 into 0.251.
      c = Color{c.r * colors.colorMultiplier, c.g * colors.colorMultiplier, c.b * colors.colorMultiplier,
                c.a * colors.colorMultiplier};
      if (instant || colors.fadeDuration <= 0) {
        // Stops a fade in progress, which Update would otherwise keep writing over the new tint.
        fadeDuration_ = 0;
        g->SetTint(c);
      } else {
        // Starting from the tint shown now lets a state change in mid-fade continue without a
        // jump.
        fadeFrom_ = g->tint();
        fadeTo_ = c;
        fadeElapsed_ = 0;
        fadeDuration_ = colors.fadeDuration;
      }
      return;
    }
    case Transition::SpriteSwap: {
      auto* image = dynamic_cast<Image*>(targetGraphic());
      if (!image) return;
      // Normal has no entry in SpriteState, so it passes null as the override, as does a state
      // whose sprite is unset.
      Sprite* s = nullptr;
      switch (state) {
        case State::Normal: break;
        case State::Highlighted: s = spriteState.highlightedSprite.get(); break;
        case State::Pressed: s = spriteState.pressedSprite.get(); break;
        case State::Selected: s = spriteState.selectedSprite.get(); break;
        case State::Disabled: s = spriteState.disabledSprite.get(); break;
      }
      image->SetOverrideSprite(s);
      return;
    }
    case Transition::Animation: {
      if (!animationTrigger) return;
      const std::string* trigger = &normalTrigger;
      switch (state) {
        case State::Normal: break;
        case State::Highlighted: trigger = &highlightedTrigger; break;
        case State::Pressed: trigger = &pressedTrigger; break;
        case State::Selected: trigger = &selectedTrigger; break;
        case State::Disabled: trigger = &disabledTrigger; break;
      }
      animationTrigger(this, *trigger);
      return;
    }
  }
}

}  // namespace engine
