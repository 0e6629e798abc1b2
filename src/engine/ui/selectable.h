#pragma once
// Base of the interactive controls: interactable flag (combined with canvas groups), a visual transition
// between normal, highlighted, pressed, selected and disabled, and selection through the event system.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/math/color.h"
#include "engine/core/object.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class Graphic;
class Sprite;

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

// Template form: {"normalColor": [r,g,b,a], ..., "colorMultiplier": 1, "fadeDuration": 0.1}.
void from_json(const nlohmann::json& j, ColorBlock& c);

struct SpriteState {
  Ref<Sprite> highlightedSprite;
  Ref<Sprite> pressedSprite;
  Ref<Sprite> selectedSprite;
  Ref<Sprite> disabledSprite;
};

class Selectable : public UiBehaviour,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public SelectHandler,
                   public DeselectHandler,
                   public MoveHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
  enum class State { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  SpriteState spriteState;
  // Animation transition: the trigger names sent to an animation component on the object.
  std::string normalTrigger = "Normal", highlightedTrigger = "Highlighted", pressedTrigger = "Pressed",
              selectedTrigger = "Selected", disabledTrigger = "Disabled";

  // Template form of the target graphic: a path from this object (see ResolveObjectPath).
  std::string targetGraphicPath;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);

  // Own flag, and every canvas group above allows interaction.
  bool IsInteractable() const;
  State currentState() const;
  bool isPointerInside() const { return pointerInside_; }
  bool isPointerDown() const { return pointerDown_; }

  // Makes this the selected object of the current event system (when there is one).
  void Select();

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnMove(AxisEventData& e) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnCanvasHierarchyChanged() override;

  // Receives the animation transition's trigger; the animation folder's component sets it.
  static void (*animationTrigger)(Selectable* control, const std::string& trigger);

 protected:
  // Applies the visual state now (tint, sprite or trigger); instant skips the fade.
  virtual void DoStateTransition(State state, bool instant);
  void EvaluateAndTransition(bool instant);

 private:
  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool hasSelection_ = false;
  // Colour fade in progress: from, to, elapsed of duration.
  Color fadeFrom_{1, 1, 1, 1}, fadeTo_{1, 1, 1, 1};
  float fadeElapsed_ = 0, fadeDuration_ = 0;
};

}  // namespace engine
