/*
 * Converts between screen points and UI rectangles, with or without a camera. A screen point
 * becomes a ray, the ray is cut with the rectangle's plane, and the hit is taken into local space,
 * where the containment test compares it with the edges. Without a camera, screen x and y are used
 * directly as world x and y.
 */
#include "engine/ui/ui_geometry.h"

#include <cmath>

#include "engine/ui/ui_rect.h"

namespace engine {

Vector2 UiGeometry::WorldToScreenPoint(const ScreenProjector* camera, const Vector3& world) {
  if (!camera) return Vector2{world.x, world.y};
  Vector3 s = camera->WorldToScreenPoint(world);
  return Vector2{s.x, s.y};
}

bool UiGeometry::ScreenPointToWorldPointInRectangle(const UiRect& rect, Vector2 screen, const ScreenProjector* camera,
                                                    Vector3& world) {
  // The default ray, used when there is no camera, runs straight along z through the screen point.
  Vector3 origin{screen.x, screen.y, -1000}, direction{0, 0, 1};
  if (camera) camera->ScreenPointToRay(screen, origin, direction);
  // The rectangle's plane: through its world position, normal along its forward axis.
  const Vector3 normal = rect.forward();
  const Vector3 onPlane = rect.position();
  const float denom = Vector3::Dot(direction, normal);
  // The ray runs parallel to the plane, so there is no single hit point; world is left untouched.
  if (std::fabs(denom) < 1e-12f) return false;
  // For a plane at z = 0 facing along z and the default origin at z = -1000, t is 1000 and the hit
  // is (screen.x, screen.y, 0).
  const float t = Vector3::Dot(onPlane - origin, normal) / denom;
  world = origin + direction * t;
  return true;
}

bool UiGeometry::ScreenPointToLocalPointInRectangle(const UiRect& rect, Vector2 screen, const ScreenProjector* camera,
                                                    Vector2& local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
  Vector3 p = rect.InverseTransformPoint(world);
  local = Vector2{p.x, p.y};
  return true;
}

bool UiGeometry::RectangleContainsScreenPoint(const UiRect& rect, Vector2 screen, const ScreenProjector* camera) {
  return RectangleContainsScreenPoint(rect, screen, camera, 0, 0, 0, 0);
}

bool UiGeometry::RectangleContainsScreenPoint(const UiRect& rect, Vector2 screen, const ScreenProjector* camera,
                                              float padLeft, float padBottom, float padRight, float padTop) {
  // The rect and the paddings are in local units: at scale 2, a padding of 10 takes 20 screen
  // units off that side. A negative padding widens the area.
  const Rect& r = rect.rect();
  Vector2 local;
  const Matrix4x4& m = rect.localToWorldMatrix();
  // Zero m01 and m10 mean local x and y do not mix, and non-zero m00 and m11 make the divisions
  // valid. With scale 2 and offset 100, screen x 150 gives local x 25.
  if (!camera && m.m01 == 0 && m.m10 == 0 && m.m00 != 0 && m.m11 != 0) {
    // Screen space without rotation (the common case): undo scale and offset, no matrix inverse.
    local = Vector2{(screen.x - m.m03) / m.m00, (screen.y - m.m13) / m.m11};
  } else if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, local)) {
    // A rectangle seen edge-on contains no point.
    return false;
  }
  // Closed on every edge: a touch exactly on a border belongs to the element.
  return local.x >= r.xMin() + padLeft && local.x <= r.xMax() - padRight && local.y >= r.yMin() + padBottom &&
         local.y <= r.yMax() - padTop;
}

}  // namespace engine
