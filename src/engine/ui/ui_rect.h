#pragma once
// A UI rectangle: a transform laid out by anchors (fractions of the parent rectangle), a pivot, an
// anchored position and a size delta. The rectangle and the local position it implies are recomputed when
// one of those changes, and the children follow only when this rectangle actually moved or resized; nothing
// is recomputed per frame.
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Canvas;

class UiRect : public Transform {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  UiRect();

  const Vector2& anchorMin() const { return anchorMin_; }
  void SetAnchorMin(const Vector2& v);
  const Vector2& anchorMax() const { return anchorMax_; }
  void SetAnchorMax(const Vector2& v);
  const Vector2& pivot() const { return pivot_; }
  void SetPivot(const Vector2& v);
  // The pivot's offset from the anchor reference point (the anchors' span interpolated by the pivot). The
  // local position is the truth: moving the transform moves the anchored position with it, and a new parent
  // size or new anchors keep the anchored position.
  Vector2 anchoredPosition() const { return Vector2{localPosition_.x - reference_.x, localPosition_.y - reference_.y}; }
  void SetAnchoredPosition(const Vector2& v);
  Vector3 anchoredPosition3D() const { Vector2 a = anchoredPosition(); return Vector3{a.x, a.y, localPosition_.z}; }
  void SetAnchoredPosition3D(const Vector3& v);
  const Vector2& sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(const Vector2& v);

  // Edges relative to the anchors: lower-left and upper-right corners.
  Vector2 offsetMin() const;
  void SetOffsetMin(const Vector2& v);
  Vector2 offsetMax() const;
  void SetOffsetMax(const Vector2& v);

  // The rectangle in local space (origin at the pivot).
  const Rect& rect() const { return rect_; }
  // The parent's rectangle; a UI rectangle whose parent is not one lays out against the screen, origin at
  // its bottom-left corner.
  Rect parentRect() const;
  Vector2 parentSize() const { return parentRect().size(); }
  // Corners in local and world space: bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 corners[4]) const;
  void GetWorldCorners(Vector3 corners[4]) const;

  // Size along an axis keeping the anchors: size delta becomes size minus the anchored span.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetSizeWithCurrentAnchors(int axis, float size) { SetSizeWithCurrentAnchors(static_cast<Axis>(axis), size); }
  // Anchors to one parent edge, at inset from it, with the given size.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  // The nearest enclosing enabled canvas (on this object or above), and the outermost one.
  Canvas* canvas() const;
  Canvas* rootCanvas() const;

  // Recomputes rectangle and local position from the parent now (normally automatic).
  void Relayout();
  // Number of rectangle computations since creation: how benchmarks and tests see that dirty flags work.
  long long layoutCount() const { return layoutCount_; }

  // Called by Canvas when canvases appear, go or change above this rectangle.
  void InvalidateCanvasCache();

 protected:
  void OnParentChanged() override;
  void OnChildrenChanged() override;
  void OnActiveChanged() override;
  void OnTakenOver() override;

 private:
  // Recomputes this rectangle and its anchor reference point, keeping the anchored position; when the
  // rectangle changed, tells its components and lays out the children.
  void Layout();
  void Layout(Vector2 anchoredPosition);
  void NotifyRectChanged();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  Rect rect_{-50, -50, 100, 100};
  Vector2 reference_{0, 0};
  long long layoutCount_ = 0;
  // The nearest canvas, found once; a destroyed one reads as null and is looked up again.
  mutable Ref<Canvas> canvas_;
  mutable bool canvasKnown_ = false;
};

}  // namespace engine
