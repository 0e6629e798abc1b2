#pragma once
// A slider: a value between a minimum and a maximum (whole numbers optionally), shown by a fill rectangle
// and a handle along one direction; pressing or dragging sets it from the pointer's position.
#include <string>

#include "engine/core/math/vector2.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class UiRect;

class Slider : public Selectable, public DragHandler, public InitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  UiEvent<float> onValueChanged;

  UiRect* fillRect() const;
  void SetFillRect(UiRect* r);
  UiRect* handleRect() const;
  void SetHandleRect(UiRect* r);
  // Template form of the two: paths from this object (see ResolveObjectPath).
  std::string fillRectPath, handleRectPath;

  Direction direction() const { return direction_; }
  void SetDirection(Direction d);
  float minValue() const { return min_; }
  void SetMinValue(float v);
  float maxValue() const { return max_; }
  void SetMaxValue(float v);
  bool wholeNumbers() const { return whole_; }
  void SetWholeNumbers(bool on);
  float value() const;
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnEnable() override;
  void OnRectChanged() override { UpdateVisuals(); }

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);
  void ResolvePaths();
  int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

  Ref<UiRect> fill_, handle_;
  Direction direction_ = Direction::LeftToRight;
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
  Vector2 offset_{0, 0};
};

}  // namespace engine
