#include "engine/ui/ui_rect.h"

#include "engine/core/screen.h"

namespace engine {

Vector2 UiRect::parentSize() const {
  if (auto* p = dynamic_cast<const UiRect*>(parent())) {
    Rect r = p->rect();
    return Vector2{r.width, r.height};
  }
  return Vector2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

Rect UiRect::rect() const {
  Vector2 ps = parentSize();
  float w = (anchorMax_.x - anchorMin_.x) * ps.x + sizeDelta_.x;
  float h = (anchorMax_.y - anchorMin_.y) * ps.y + sizeDelta_.y;
  return Rect{-pivot_.x * w, -pivot_.y * h, w, h};
}

Vector2 UiRect::offsetMin() const {
  return Vector2{anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 UiRect::offsetMax() const {
  return Vector2{anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

void UiRect::SetOffsetMin(const Vector2& v) {
  Vector2 max = offsetMax();
  sizeDelta_ = Vector2{max.x - v.x, max.y - v.y};
  anchoredPosition_ = Vector2{v.x + sizeDelta_.x * pivot_.x, v.y + sizeDelta_.y * pivot_.y};
  MarkDirty();
}

void UiRect::SetOffsetMax(const Vector2& v) {
  Vector2 min = offsetMin();
  sizeDelta_ = Vector2{v.x - min.x, v.y - min.y};
  anchoredPosition_ = Vector2{min.x + sizeDelta_.x * pivot_.x, min.y + sizeDelta_.y * pivot_.y};
  MarkDirty();
}

void UiRect::SetSizeWithCurrentAnchors(int axis, float size) {
  Vector2 ps = parentSize();
  if (axis == 0) sizeDelta_.x = size - (anchorMax_.x - anchorMin_.x) * ps.x;
  else sizeDelta_.y = size - (anchorMax_.y - anchorMin_.y) * ps.y;
  MarkDirty();
}

}  // namespace engine
