#pragma once
// A UI rectangle: a transform laid out by anchors (fractions of the parent rectangle), a pivot, an
// anchored position and a size delta.
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/transform.h"

namespace engine {

class UiRect : public Transform {
 public:
  const Vector2& anchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vector2& v) { anchorMin_ = v; MarkDirty(); }
  const Vector2& anchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vector2& v) { anchorMax_ = v; MarkDirty(); }
  const Vector2& pivot() const { return pivot_; }
  void SetPivot(const Vector2& v) { pivot_ = v; MarkDirty(); }
  const Vector2& anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(const Vector2& v) { anchoredPosition_ = v; MarkDirty(); }
  const Vector2& sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vector2& v) { sizeDelta_ = v; MarkDirty(); }

  // Edges relative to the anchors: lower-left and upper-right corners.
  Vector2 offsetMin() const;
  void SetOffsetMin(const Vector2& v);
  Vector2 offsetMax() const;
  void SetOffsetMax(const Vector2& v);

  // The rectangle in local space (origin at the pivot), from the parent's rectangle.
  Rect rect() const;
  // The parent's rectangle size; a UI root takes the screen size.
  Vector2 parentSize() const;
  void SetSizeWithCurrentAnchors(int axis, float size);

 private:
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0, 0};
  Vector2 sizeDelta_{100, 100};
};

}  // namespace engine
