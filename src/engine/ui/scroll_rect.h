/*
 * Holds the settings and the state between frames for scrolling one content rectangle. Pointer
 * handlers and the normalized setters move the content directly, while LateUpdate carries the
 * motion on between events using the public velocity. Content and viewport come from a direct
 * reference or, while that is unset, from an object path.
 */
#pragma once
// A scroll view: dragging (or the wheel) moves the content inside the viewport, with elastic or clamped
// edges and inertia after a flick; the normalized position is 0..1 along each axis (0: left / bottom).
#include <string>

#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_behaviour.h"
#include "engine/ui/ui_event.h"

namespace engine {

class UiRect;

class ScrollRect : public UiBehaviour,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  UiEvent<Vector2> onValueChanged;

  UiRect* content() const;
  void SetContent(UiRect* r);
  // The viewport; this object's rectangle when none is set.
  UiRect* viewport() const;
  void SetViewport(UiRect* r);
  std::string contentPath, viewportPath;

  bool horizontal = true, vertical = true;
  MovementType movementType = MovementType::Elastic;
  // Smoothing time of the spring back to the edge; larger is slower, and zero or less is replaced
  // by a tiny positive time.
  float elasticity = 0.1f;
  bool inertia = true;
  // The share of speed left after one second of coasting: at 0.135, 200 units per second drop to
  // 27.
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  Vector2 velocity{0, 0};

  Vector2 normalizedPosition() const;
  // Values outside 0..1 are not clamped here; they place the content past its edge.
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(0, v); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(1, v); }
  // Ends coasting only: elastic content past its edge still springs back.
  void StopMovement() { velocity = Vector2{0, 0}; }
  bool dragging() const { return dragging_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetNormalizedPosition(int axis, float v);
  void ResolvePaths() const;
  Rect ViewBounds() const;
  Rect ContentBounds() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 p);

  // Mutable because the const getters fill them in from the paths.
  mutable Ref<UiRect> content_, viewport_;
  bool dragging_ = false;
  // The pointer start is in the viewport's local space, the other two are anchored positions of
  // the content. prevPosition_ means something only while havePrev_ is set.
  Vector2 pointerStart_{0, 0}, contentStart_{0, 0}, prevPosition_{0, 0};
  bool havePrev_ = false;
};

}  // namespace engine
