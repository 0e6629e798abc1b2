/*
 * Turns anchors, pivot and size delta into a local rectangle and a local position. Setters store a
 * changed input and call Layout, which measures the parent's rectangle, moves the transform and,
 * when the rectangle itself changed, tells the components and lays out the child rectangles, so a
 * resize travels down until nothing changes. The anchored position is not stored: it is the local
 * position minus reference_, so it has to be read before Layout replaces reference_. The nearest
 * canvas is cached apart from this.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

UiRect::UiRect() = default;

void UiRect::SetAnchorMin(const Vector2& v) {
  if (anchorMin_.Equals(v)) return;
  anchorMin_ = v;
  Layout();
}
void UiRect::SetAnchorMax(const Vector2& v) {
  if (anchorMax_.Equals(v)) return;
  anchorMax_ = v;
  Layout();
}
void UiRect::SetPivot(const Vector2& v) {
  if (pivot_.Equals(v)) return;
  pivot_ = v;
  Layout();
}
// Needs no Layout, since neither the rectangle nor reference_ depends on where the pivot sits.
void UiRect::SetAnchoredPosition(const Vector2& v) {
  if (anchoredPosition().Equals(v)) return;
  SetLocalPosition(Vector3{reference_.x + v.x, reference_.y + v.y, localPosition_.z});
}
void UiRect::SetAnchoredPosition3D(const Vector3& v) {
  SetLocalPosition(Vector3{reference_.x + v.x, reference_.y + v.y, v.z});
}
void UiRect::SetSizeDelta(const Vector2& v) {
  if (sizeDelta_.Equals(v)) return;
  sizeDelta_ = v;
  Layout();
}

Vector2 UiRect::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 UiRect::offsetMax() const { return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one - pivot_); }

// Moves the lower-left corner and keeps the upper-right one. With pivot 0.5, size delta 100 and
// anchored position 0, offsetMin is -50; setting -30 gives offset 20, size delta 80 and anchored
// position 10, so offsetMax is still 10 + 40 = 50.
void UiRect::SetOffsetMin(const Vector2& v) {
  Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  Layout(anchoredPosition() + Vector2::Scale(offset, Vector2::one - pivot_));
}

void UiRect::SetOffsetMax(const Vector2& v) {
  Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  Layout(anchoredPosition() + Vector2::Scale(offset, pivot_));
}

Rect UiRect::parentRect() const {
  if (auto* p = dynamic_cast<const UiRect*>(parent_)) return p->rect_;
  return Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void UiRect::GetLocalCorners(Vector3 corners[4]) const {
  const Rect& r = rect_;
  corners[0] = Vector3{r.xMin(), r.yMin(), 0};
  corners[1] = Vector3{r.xMin(), r.yMax(), 0};
  corners[2] = Vector3{r.xMax(), r.yMax(), 0};
  corners[3] = Vector3{r.xMax(), r.yMin(), 0};
}

void UiRect::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  const Matrix4x4& m = localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

void UiRect::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  Vector2 delta = sizeDelta_;
  // A parent 800 wide with anchors 0.25 and 0.75 spans 400, so a size of 500 needs a size delta of
  // 100.
  delta[i] = size - parentSize()[i] * (anchorMax_[i] - anchorMin_[i]);
  SetSizeDelta(delta);
}

void UiRect::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.f : 0.f;
  // The fields are written directly so that one Layout sees all the new values. Both anchors meet
  // on the edge, so the position below is the pivot's distance from it: right edge, inset 10, size
  // 100, pivot 0.5 gives -60.
  anchorMin_[axis] = anchor;
  anchorMax_[axis] = anchor;
  sizeDelta_[axis] = size;
  Vector2 position = anchoredPosition();
  position[axis] = end ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
  Layout(position);
}

void UiRect::Relayout() { Layout(); }

void UiRect::Layout() { Layout(anchoredPosition()); }

void UiRect::Layout(Vector2 anchoredPosition) {
  ++layoutCount_;
  const Rect parent = parentRect();
  const Vector2 ps = parent.size();
  const float w = (anchorMax_.x - anchorMin_.x) * ps.x + sizeDelta_.x;
  const float h = (anchorMax_.y - anchorMin_.y) * ps.y + sizeDelta_.y;
  const Rect r{-pivot_.x * w, -pivot_.y * h, w, h};
  // Measured in the parent's space, whose origin is the parent's pivot.
  reference_ = Vector2{parent.x + ps.x * (anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x),
                       parent.y + ps.y * (anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y)};
  const Vector3 position{reference_.x + anchoredPosition.x, reference_.y + anchoredPosition.y, localPosition_.z};
  const bool rectChanged = !(r == rect_);
  if (!position.Equals(localPosition_)) SetLocalPosition(position);
  if (!rectChanged) return;
  // Stored before anyone is told, as the children's parentRect() reads the new rectangle from
  // here.
  rect_ = r;
  // A resize around the pivot moves no transform, but what is cached of the rectangle is stale.
  MarkChanged();
  NotifyRectChanged();
  // Children depend on this rectangle only, not on where it sits.
  for (Transform* c : children_)
    if (auto* child = dynamic_cast<UiRect*>(c)) child->Layout();
}

void UiRect::NotifyRectChanged() {
  SceneObject* o = sceneObject();
  if (!o) return;
  for (auto& c : o->components())
    if (auto* b = dynamic_cast<UiBehaviour*>(c.get())) b->OnRectChanged();
}

Canvas* UiRect::canvas() const {
  // An id of 0 means the last search found no canvas, and that answer is kept too; a nonzero id
  // that reads null belonged to a destroyed canvas and starts a new search.
  if (canvasKnown_ && (canvas_.get() || canvas_.id() == 0)) return canvas_.get();
  Canvas* found = nullptr;
  for (const Transform* t = this; t && !found; t = t->parent())
    if (SceneObject* o = t->sceneObject()) found = o->GetComponent<Canvas>();
  canvas_ = Ref<Canvas>(found);
  canvasKnown_ = true;
  return found;
}

Canvas* UiRect::rootCanvas() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas() : nullptr;
}

void UiRect::InvalidateCanvasCache() {
  // Cleared before the callbacks, so a component that asks for canvas() there searches the new
  // hierarchy.
  canvasKnown_ = false;
  SceneObject* o = sceneObject();
  if (o)
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<UiBehaviour*>(c.get())) b->OnCanvasHierarchyChanged();
  for (Transform* c : children_)
    if (auto* child = dynamic_cast<UiRect*>(c)) child->InvalidateCanvasCache();
}

void UiRect::OnParentChanged() {
  Layout();
  InvalidateCanvasCache();
}

void UiRect::OnChildrenChanged() {
  if (Canvas* c = canvas()) c->MarkOrderDirty();
  if (SceneObject* o = sceneObject())
    for (auto& c : o->components())
      if (auto* b = dynamic_cast<UiBehaviour*>(c.get())) b->OnChildrenChanged();
}

// Showing or hiding a child counts as a change of the parent's children: the parent marks its
// canvas order dirty and tells its own components.
void UiRect::OnActiveChanged() {
  if (auto* p = dynamic_cast<UiRect*>(parent_)) p->OnChildrenChanged();
}

void UiRect::OnTakenOver() {
  Layout();
  InvalidateCanvasCache();
}

}  // namespace engine
