/*
 * Answers whether a screen point passes a rectangular mask and gives the mask's box in canvas
 * space. Clips applies the point test to the masks on an object and its ancestors, while enabling
 * or disabling a mask marks its canvas's order dirty.
 */
#include "engine/ui/rect_mask.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_rect.h"

namespace engine {

bool RectMask::IsRaycastLocationValid(Vector2 screenPoint, const ScreenProjector* camera) const {
  if (!isActiveAndEnabled()) return true;
  UiRect* r = rectTransform();
  if (!r) return true;
  return UiGeometry::RectangleContainsScreenPoint(*r, screenPoint, camera, padding.x, padding.y, padding.z, padding.w);
}

// Boxes the four corners after moving them into the root canvas's space, so a rotated mask yields
// its enclosing upright box. Without a root canvas the corners stay in world space.
Rect RectMask::canvasRect() const {
  UiRect* r = rectTransform();
  if (!r) return Rect{};
  Vector3 corners[4];
  r->GetWorldCorners(corners);
  Canvas* root = r->rootCanvas();
  if (root && root->transform())
    for (Vector3& c : corners) c = root->transform()->InverseTransformPoint(c);
  Rect box = Rect::MinMaxRect(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
  for (const Vector3& c : corners)
    box = Rect::MinMaxRect(std::min(box.xMin(), c.x), std::min(box.yMin(), c.y), std::max(box.xMax(), c.x),
                           std::max(box.yMax(), c.y));
  // Left and bottom move the low edges up, right and top move the high edges down: 0..100 with 10
  // left and 20 right leaves 10..80.
  return Rect::MinMaxRect(box.xMin() + padding.x, box.yMin() + padding.y, box.xMax() - padding.z, box.yMax() - padding.w);
}

// One rejecting mask is enough. Disabled masks accept every point, and a null object is not
// clipped.
bool RectMask::Clips(const SceneObject* object, Vector2 screenPoint, const ScreenProjector* camera) {
  for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
    for (auto& c : t->sceneObject()->components())
      if (auto* m = dynamic_cast<RectMask*>(c.get()); m && !m->IsRaycastLocationValid(screenPoint, camera)) return true;
  return false;
}

void RectMask::OnEnable() {
  if (Canvas* c = rectTransform() ? rectTransform()->canvas() : nullptr) c->MarkOrderDirty();
}

void RectMask::OnDisable() {
  if (Canvas* c = rectTransform() ? rectTransform()->canvas() : nullptr) c->MarkOrderDirty();
}

}  // namespace engine
