/*
 * A value is kept between two limits and mirrored in the anchors of a fill and a handle rectangle.
 * A pointer position becomes a fraction of the containing rectangle and goes through
 * SetNormalizedValue to Set, which clamps, redraws and reports a change. New limits and the
 * whole-number switch take the same route by setting the current value again. Drawing and dragging
 * share axis and reversed, so both follow the same direction.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_rect.h"

namespace engine {

UiRect* Slider::fillRect() const { return fill_.get(); }
UiRect* Slider::handleRect() const { return handle_.get(); }
void Slider::SetFillRect(UiRect* r) {
  fill_ = Ref<UiRect>(r);
  UpdateVisuals();
}
void Slider::SetHandleRect(UiRect* r) {
  handle_ = Ref<UiRect>(r);
  UpdateVisuals();
}

void Slider::ResolvePaths() {
  auto resolve = [this](std::string& path, Ref<UiRect>& into) {
    // A rectangle that is already set wins over its path. A path that does not resolve yet is
    // tried again at the next UpdateVisuals.
    if (path.empty() || into) return;
    SceneObject* o = ResolveObjectPath(this, path);
    if (auto* r = o ? dynamic_cast<UiRect*>(o->transform()) : nullptr) into = Ref<UiRect>(r);
  };
  resolve(fillRectPath, fill_);
  resolve(handleRectPath, handle_);
}

void Slider::SetDirection(Direction d) {
  direction_ = d;
  UpdateVisuals();
}
void Slider::SetMinValue(float v) {
  min_ = v;
  // The current value is clamped again and listeners hear of it if it moves: raising the minimum
  // to 0.5 turns 0.2 into 0.5.
  Set(value_, true);
}
void Slider::SetMaxValue(float v) {
  max_ = v;
  Set(value_, true);
}
void Slider::SetWholeNumbers(bool on) {
  whole_ = on;
  Set(value_, true);
}

float Slider::Clamp(float v) const {
  // NaN would pass through std::clamp unchanged, so non-finite input becomes the minimum.
  if (!std::isfinite(v)) v = min_;
  // The limits may be in either order, while std::clamp requires the lower one first.
  const float lo = std::min(min_, max_), hi = std::max(min_, max_);
  v = std::clamp(v, lo, hi);
  return whole_ ? std::round(v) : v;
}

float Slider::value() const { return whole_ ? std::round(value_) : value_; }

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Swapped limits work: from 10 to 0, the value 2.5 gives
  // 0.75.
  if (max_ == min_) return 0;
  return std::clamp((value() - min_) / (max_ - min_), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float v) { SetValue(min_ + (max_ - min_) * std::clamp(v, 0.f, 1.f)); }

void Slider::Set(float v, bool notify) {
  const float next = Clamp(v);
  const bool changed = next != value_;
  value_ = next;
  // Redrawn even when the value is the same, because a moved limit changes its fraction.
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(this, value_);
}

void Slider::UpdateVisuals() {
  ResolvePaths();
  const int a = axis();
  const float n = normalizedValue();
  if (UiRect* f = fill_.get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    auto* image = f->sceneObject()->GetComponent<Image>();
    // A filled image keeps full anchors and shows the fraction itself. Otherwise 0.25 anchors the
    // fill from 0 to 0.25, or from 0.75 to 1 when reversed.
    if (image && image->type() == Image::Type::Filled) {
      image->SetFillAmount(n);
    } else if (reversed()) {
      lo[a] = 1 - n;
    } else {
      hi[a] = n;
    }
    f->SetAnchorMin(lo);
    f->SetAnchorMax(hi);
  }
  if (UiRect* h = handle_.get()) {
    Vector2 lo{0, 0}, hi{1, 1};
    lo[a] = hi[a] = reversed() ? 1 - n : n;
    h->SetAnchorMin(lo);
    h->SetAnchorMax(hi);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  // The handle's parent is the track to measure against; the fill's parent stands in when there is
  // none.
  UiRect* container = handle_ ? dynamic_cast<UiRect*>(handle_->parent()) : nullptr;
  if (!container && fill_) container = dynamic_cast<UiRect*>(fill_->parent());
  if (!container) return;
  const Rect& r = container->rect();
  const int a = axis();
  if (r.size()[a] <= 0) return;
  Vector2 local;
  if (!UiGeometry::ScreenPointToLocalPointInRectangle(*container, e.position, e.pressEventCamera, local)) return;
  // Made relative to the rectangle's position, less the grab offset. Then 50 units along a length
  // of 200 give 0.25, or 0.75 when reversed.
  local -= r.position() + offset_;
  const float t = std::clamp(local[a] / r.size()[a], 0.f, 1.f);
  SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  if (!isActiveAndEnabled() || !IsInteractable() || e.button != PointerButton::Left) return;
  Selectable::OnPointerDown(e);
  // Cleared first so that an earlier grab does not shift a press on the track.
  offset_ = Vector2{0, 0};
  // Grabbing the handle keeps it under the finger instead of jumping its centre there.
  if (UiRect* h = handle_.get(); h && UiGeometry::RectangleContainsScreenPoint(*h, e.position, e.pressEventCamera)) {
    Vector2 local;
    if (UiGeometry::ScreenPointToLocalPointInRectangle(*h, e.position, e.pressEventCamera, local)) offset_ = local;
    return;
  }
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (!isActiveAndEnabled() || !IsInteractable() || e.button != PointerButton::Left) return;
  UpdateDrag(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Clamps without raising onValueChanged.
  value_ = Clamp(value_);
  UpdateVisuals();
}

}  // namespace engine
