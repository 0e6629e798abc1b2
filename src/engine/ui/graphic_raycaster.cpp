/*
 * Finds the graphics of one canvas under a pointer and reports them front to back. Raycast first
 * has Collect gather the candidates that pass the graphics' own filters, then drops those turned
 * away, behind the camera or hidden by a collider. Without a camera, Collect works from cached
 * screen boxes, and UpdateCache must run before they are read, because it matches the stored raw
 * pointers to the canvas's current list. With a camera nothing is cached.
 */
#include "engine/ui/graphic_raycaster.h"

#include <climits>
#include <cstring>
#include <cmath>

#include "engine/core/screen.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {
// Closed on every edge, like the graphics' own test: a touch on a border belongs to the element.
inline bool Inside(const Rect& r, Vector2 p) { return !(p.x < r.x || p.y < r.y || p.x > r.x + r.width || p.y > r.y + r.height); }
}  // namespace

Canvas* GraphicRaycaster::canvas() const { return sceneObject() ? sceneObject()->GetComponent<Canvas>() : nullptr; }

const ScreenProjector* GraphicRaycaster::eventCamera() const {
  Canvas* c = canvas();
  return c ? c->eventCamera() : nullptr;
}

float GraphicRaycaster::eventCameraDepth() const {
  // An overlay canvas draws over every camera.
  Canvas* c = canvas();
  if (c && c->rootCanvas() && c->rootCanvas()->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) return 1e30f;
  return 0;
}

// Overlay canvases rank by their own order; others get the lowest int and so rank below them. The
// mode is read from the root, while the order is that of this canvas, which may be nested.
int GraphicRaycaster::sortOrderPriority() const {
  Canvas* c = canvas();
  if (c && c->rootCanvas() && c->rootCanvas()->renderMode == Canvas::RenderMode::ScreenSpaceOverlay) return c->renderOrder();
  return INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const {
  Canvas* c = canvas();
  if (c && c->rootCanvas() && c->rootCanvas()->renderMode == Canvas::RenderMode::ScreenSpaceOverlay)
    return c->rootCanvas()->renderOrder();
  return INT_MIN;
}

namespace {
// The canvas's count of drawing-list rebuilds, where it keeps one.
template <typename C>
long long OrderVersionOf(const C& c) {
  // The requires test is settled at compile time, so a canvas type without orderVersion() still
  // builds; -1 then tells SameList to compare the members instead.
  if constexpr (requires { c.orderVersion(); }) return static_cast<long long>(c.orderVersion());
  else return -1;
}
}  // namespace

bool GraphicRaycaster::SameList(Canvas* c, const std::vector<Graphic*>& list) const {
  // Cheap tests first. A list that moved to other storage counts as changed even with equal
  // members, which costs one rebuild and nothing more.
  if (list.size() != graphics_.size() || list.data() != listData_) return false;
  const long long version = OrderVersionOf(*c);
  if (version >= 0) return version == orderVersion_;
  // The drawing list may have been rebuilt with other members: the same members in the same order
  // keep their cached rectangles.
  return list.empty() || std::memcmp(list.data(), graphics_.data(), list.size() * sizeof(Graphic*)) == 0;
}

void GraphicRaycaster::RebuildCache(Canvas* c, const std::vector<Graphic*>& list) {
  graphics_.assign(list.begin(), list.end());
  listData_ = list.data();
  orderVersion_ = OrderVersionOf(*c);
  rects_.resize(list.size());
  transforms_.resize(list.size());
  counts_.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) Refresh(i);
  stamp_ = Transform::changeStamp();
  screenW_ = Screen::width();
  screenH_ = Screen::height();
}

void GraphicRaycaster::Refresh(size_t i) {
  // Reading the matrix cleans it: the next change to this transform bumps its count again.
  const Rect r = graphics_[i]->screenRect(nullptr);
  // Stores the far edges ready added, so the loop in Collect only compares: x 10 with width 30
  // becomes 10 to 40.
  rects_[i] = Box{r.x, r.y, r.x + r.width, r.y + r.height};
  transforms_[i] = graphics_[i]->transform();
  // Read after screenRect has used the matrix, so the count belongs to the box just stored.
  counts_[i] = transforms_[i] ? transforms_[i]->changeCount() : 0;
}

// Does the least work that keeps the boxes current: a full rebuild when the list or screen size
// changed, nothing when no transform changed, otherwise a refresh of the entries whose transform
// or change count differs.
void GraphicRaycaster::UpdateCache(Canvas* c, const std::vector<Graphic*>& list) {
  if (!SameList(c, list) || screenW_ != Screen::width() || screenH_ != Screen::height()) {
    RebuildCache(c, list);
    return;
  }
  if (stamp_ == Transform::changeStamp()) return;
  // Some transform changed somewhere: refresh the rectangles of the ones that are ours.
  for (size_t i = 0; i < graphics_.size(); ++i) {
    const Transform* t = graphics_[i]->transform();
    if (t != transforms_[i] || (t && t->changeCount() != counts_[i])) Refresh(i);
  }
  stamp_ = Transform::changeStamp();
}

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
  Canvas* c = canvas();
  if (!c || !c->isActiveAndEnabled()) return;
  const ScreenProjector* camera = c->eventCamera();
  Collect(data, c, camera);
  // Leaves before the physics queries, which would be wasted without a candidate.
  if (candidates_.empty()) return;

  const Vector2 pos = data.position;
  float blockDistance = 3.4e38f;
  if (camera && blockingObjects != BlockingObjects::None) {
    Vector3 origin, direction;
    camera->ScreenPointToRay(pos, origin, direction);
    // A unit direction makes the colliders' distances and the graphics' distances below
    // comparable, both in world units.
    Ray ray{origin, direction.normalized()};
    if (blockingObjects == BlockingObjects::ThreeD || blockingObjects == BlockingObjects::All) {
      RaycastHit hit;
      // A 3D hit shortens blockDistance, so the 2D query after it looks only as far as that hit.
      if (Physics::Raycast(ray, hit, blockDistance, blockingMask)) blockDistance = hit.distance;
    }
    if (blockingObjects == BlockingObjects::TwoD || blockingObjects == BlockingObjects::All) {
      std::vector<RaycastHit2D> hits;
      Physics2D::GetRayIntersectionAll(ray, blockDistance, blockingMask, hits);
      if (!hits.empty()) blockDistance = std::fmin(blockDistance, hits.front().distance);
    }
  }

  Canvas* root = c->rootCanvas() ? c->rootCanvas() : c;
  for (Graphic* g : candidates_) {
    UiRect* rect = g->rectTransform();
    if (!rect) continue;
    const Vector3 forward = rect->forward();
    float distance = 0;
    Vector3 world{pos.x, pos.y, rect->position().z};
    if (camera) {
      Vector3 origin, direction;
      camera->ScreenPointToRay(pos, origin, direction);
      direction = direction.normalized();
      // A graphic faces the viewer when its forward axis points the same way as the ray, away from
      // the viewer, so a dot product of zero or less means edge-on or reversed.
      if (ignoreReversedGraphics && Vector3::Dot(direction, forward) <= 0) continue;
      const float denom = Vector3::Dot(forward, direction);
      // A ray parallel to the graphic's plane has no crossing point, and the division below would
      // blow up.
      if (std::fabs(denom) < 1e-12f) continue;
      // Distance along the ray to the plane. For a plane 10 units ahead, a head-on ray gives 10 /
      // 1 = 10, and one slanted by 60 degrees gives 10 / 0.5 = 20.
      distance = Vector3::Dot(forward, rect->position() - origin) / denom;
      if (distance < 0 || distance > blockDistance) continue;
      world = origin + direction * distance;
    } else if (ignoreReversedGraphics && forward.z <= 0) {
      continue;  // an overlay looks along +z
    }
    RaycastResult r;
    r.sceneObject = g->sceneObject();
    r.distance = distance;
    r.depth = g->depth();
    r.sortingLayer = root->sortingLayer;
    r.sortingOrder = c->renderOrder();
    r.worldPosition = world;
    r.worldNormal = forward * -1.f;
    r.screenPosition = pos;
    results.push_back(r);
  }
}

void GraphicRaycaster::Collect(const PointerEventData& data, Canvas* c, const ScreenProjector* camera) {
  candidates_.clear();
  const std::vector<Graphic*>& list = c->graphics();
  const Vector2 p = data.position;
  if (camera) {
    // A camera may move without any transform of ours changing: no cache.
    for (size_t i = list.size(); i-- > 0;) {
      Graphic* g = list[i];
      // The bounds test comes first because it is a quick reject; Raycast then applies the exact
      // rectangle, masks and groups.
      if (g->raycastTarget && Inside(g->screenRect(camera), p) && g->Raycast(p, camera)) candidates_.push_back(g);
    }
    return;
  }
  UpdateCache(c, list);
  // Front-most first: the drawing list runs back to front. The point lives in registers; a hit is rare.
  const float px = p.x, py = p.y;
  const Box* boxes = rects_.data();
  for (size_t i = rects_.size(); i-- > 0;) {
    const Box& b = boxes[i];
    if (px < b.x0 || py < b.y0 || px > b.x1 || py > b.y1) continue;
    Graphic* g = graphics_[i];
    // The box is only a bound and holds no state, so target flag, enabling, masks and groups are
    // checked afresh here and their changes need no cache refresh.
    if (g->Raycast(p, nullptr)) candidates_.push_back(g);
  }
}

}  // namespace engine
