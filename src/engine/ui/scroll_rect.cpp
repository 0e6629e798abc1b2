/*
 * Moves a content rectangle within a viewport in answer to drags, the wheel and inertia. The input
 * handlers propose an anchored position, CalculateOffset measures the correction that brings the
 * content back to the view's edges, and movementType decides how much of it is applied. LateUpdate
 * springs stretched content back, lets it coast, samples the velocity during a drag and reports
 * position changes.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/mathf.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// Softens a stretch past the edge: the result keeps the sign and grows ever more slowly towards
// viewSize. A stretch of 100 in a view of 100 gives 100 * (1 - 1 / 1.55), about 35.5.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

}  // namespace

UiRect* ScrollRect::content() const {
  ResolvePaths();
  return content_.get();
}
void ScrollRect::SetContent(UiRect* r) { content_ = Ref<UiRect>(r); }
UiRect* ScrollRect::viewport() const {
  ResolvePaths();
  return viewport_ ? viewport_.get() : rectTransform();
}
void ScrollRect::SetViewport(UiRect* r) { viewport_ = Ref<UiRect>(r); }

// Runs on each access to the content or viewport, so a path that finds no UiRect yet is tried
// again next time. A reference already set is kept and its path ignored.
void ScrollRect::ResolvePaths() const {
  auto resolve = [this](const std::string& path, Ref<UiRect>& into) {
    if (path.empty() || into) return;
    SceneObject* o = ResolveObjectPath(this, path);
    if (auto* r = o ? dynamic_cast<UiRect*>(o->transform()) : nullptr) into = Ref<UiRect>(r);
  };
  resolve(contentPath, content_);
  resolve(viewportPath, viewport_);
}

Rect ScrollRect::ViewBounds() const {
  UiRect* v = viewport();
  return v ? v->rect() : Rect{};
}

// The content's corners in the viewport's space; smaller than the view, it counts as view-sized around its
// pivot, so it rests where its pivot says.
Rect ScrollRect::ContentBounds() const {
  UiRect* c = content();
  UiRect* v = viewport();
  if (!c || !v) return Rect{};
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  const Matrix4x4 toView = v->worldToLocalMatrix();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vector3& w : corners) {
    const Vector3 p = toView.MultiplyPoint3x4(w);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  Rect b = Rect::MinMaxRect(x0, y0, x1, y1);
  const Rect view = v->rect();
  for (int a = 0; a < 2; ++a) {
    const float excess = view.size()[a] - b.size()[a];
    if (excess > 0) {
      const float pivot = c->pivot()[a];
      // Spreads the missing size around the pivot: content 0..40 in a view 100 wide has an excess
      // of 60, so pivot 0.5 gives -30..70 and pivot 0 gives 0..100.
      const float lo = (a == 0 ? b.x : b.y) - excess * pivot;
      if (a == 0) { b.x = lo; b.width = view.width; }
      else { b.y = lo; b.height = view.height; }
    }
  }
  return b;
}

// Returns the correction needed once the content has moved by delta; zero means it still covers
// the view. For a view 0..100 and content 0..300, a delta of 20 opens a gap at the low edge and
// gives -20, while a delta of -250 leaves the high edge at 50 and gives 50.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset{0, 0};
  if (movementType == MovementType::Unrestricted) return offset;
  const Rect view = ViewBounds();
  const Rect b = ContentBounds();
  const bool axes[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    const float lo = b.min()[a] + delta[a], hi = b.max()[a] + delta[a];
    const float minOffset = view.min()[a] - lo, maxOffset = view.max()[a] - hi;
    if (minOffset < -0.001f) offset[a] = minOffset;
    else if (maxOffset > 0.001f) offset[a] = maxOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  UiRect* c = content();
  if (!c) return;
  Vector2 now = c->anchoredPosition();
  // A locked axis keeps its present coordinate, whatever the caller worked out.
  if (!horizontal) p.x = now.x;
  if (!vertical) p.y = now.y;
  c->SetAnchoredPosition(p);
}

Vector2 ScrollRect::normalizedPosition() const {
  const Rect view = ViewBounds();
  const Rect b = ContentBounds();
  Vector2 out{0, 0};
  for (int a = 0; a < 2; ++a) {
    const float hidden = b.size()[a] - view.size()[a];
    // Nothing is hidden, so there is no range to divide by; the answer snaps to 1 when the content
    // sits below or left of the view's low edge, otherwise 0.
    if (hidden <= 0.001f) out[a] = view.min()[a] > b.min()[a] + 0.001f ? 1.f : 0.f;
    else out[a] = (view.min()[a] - b.min()[a]) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalizedPosition(0, p.x);
  SetNormalizedPosition(1, p.y);
}

void ScrollRect::SetNormalizedPosition(int axis, float v) {
  UiRect* c = content();
  if (!c) return;
  const Rect view = ViewBounds();
  const Rect b = ContentBounds();
  const float hidden = b.size()[axis] - view.size()[axis];
  // Inverts normalizedPosition: with a view 0..100 and content 300 long, 200 is hidden, so 0.25
  // puts the content's low edge at -50.
  const float wantMin = view.min()[axis] - v * hidden;
  Vector2 pos = c->anchoredPosition();
  const float move = wantMin - b.min()[axis];
  if (std::fabs(move) < 0.001f) return;
  // The viewport's units are the content's parent's units when they share a scale (the usual layout).
  pos[axis] += move;
  c->SetAnchoredPosition(pos);
  // Leftover speed would carry the content away from the position just set.
  velocity[axis] = 0;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  velocity = Vector2{0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content()) return;
  UiRect* v = viewport();
  // Start and later pointer positions are both taken in the viewport's space, which does not move
  // with the content.
  if (!v || !UiGeometry::ScreenPointToLocalPointInRectangle(*v, e.position, e.pressEventCamera, pointerStart_)) return;
  contentStart_ = content()->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content()) return;
  UiRect* v = viewport();
  Vector2 local;
  if (!v || !UiGeometry::ScreenPointToLocalPointInRectangle(*v, e.position, e.pressEventCamera, local)) return;
  // Measured from the start of the drag rather than the last event, so the rubber effect does not
  // accumulate from one event to the next.
  Vector2 position = contentStart_ + (local - pointerStart_);
  const Vector2 offset = CalculateOffset(position - content()->anchoredPosition());
  position += offset;
  // The offset has already put the position back at the edge; subtracting the softened stretch
  // lets it go partly past. Dragged 100 beyond the edge of a view of 100, the content shows about
  // 35.5.
  if (movementType == MovementType::Elastic) {
    const Rect view = ViewBounds();
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0) position[a] -= RubberDelta(offset[a], view.size()[a]);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content()) return;
  Vector2 delta = e.scrollDelta;
  // One wheel scrolls the only axis there is.
  if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
  if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
  Vector2 position = content()->anchoredPosition();
  // Wheel up shows what is above: the content moves down.
  position.x -= delta.x * scrollSensitivity;
  position.y -= delta.y * scrollSensitivity;
  // Elastic content may overshoot here; LateUpdate pulls it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content()->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  UiRect* c = content();
  if (!c) return;
  const float dt = Time::unscaledFrameTime();
  const Vector2 offset = CalculateOffset(Vector2{0, 0});
  if (!dragging_ && (offset.sqrMagnitude() > 0 || velocity.sqrMagnitude() > 0)) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      // Springing back takes precedence over inertia on an axis that is past its edge.
      if (movementType == MovementType::Elastic && offset[a] != 0) {
        float speed = velocity[a];
        const float smooth = elasticity > 0 ? elasticity : 0.0001f;
        position[a] = Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, smooth, 1e30f, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity[a] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of the frame rate; speeds under 1
        // unit per second are cut to zero so that coasting ends.
        velocity[a] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity[a]) < 1) velocity[a] = 0;
        position[a] += velocity[a] * dt;
      } else {
        velocity[a] = 0;
      }
    }
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0 && havePrev_) {
    // Samples the content's real movement, so a release carries on at the drag's speed. The blend
    // smooths jitter: a frame of 0.02 seconds takes a fifth of the new value.
    const Vector2 fresh = (c->anchoredPosition() - prevPosition_) / dt;
    velocity = Vector2::Lerp(velocity, fresh, dt * 10);
  }
  const Vector2 now = c->anchoredPosition();
  // The first frame after enabling only records the position. As now was read before the callback,
  // a move made by a listener is reported on the next frame.
  if (havePrev_ && !now.Equals(prevPosition_)) onValueChanged.Invoke(this, normalizedPosition());
  prevPosition_ = now;
  havePrev_ = true;
}

void ScrollRect::OnEnable() { havePrev_ = false; }

// A drag cut off here does not resume on enabling; it needs a new OnBeginDrag.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = Vector2{0, 0};
}

}  // namespace engine
