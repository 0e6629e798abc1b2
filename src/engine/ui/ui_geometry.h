#pragma once
// Screen <-> UI conversions. Screen-space canvases (overlay, or camera mode) place their UI at world
// coordinates equal to screen pixels (origin bottom-left), so a null projector converts directly; a
// world-space canvas needs the projector of the camera that sees it.
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"

namespace engine {

class UiRect;

// What the UI needs of a camera. The render folder's camera implements it.
class ScreenProjector {
 public:
  virtual ~ScreenProjector() = default;
  virtual Vector3 WorldToScreenPoint(const Vector3& world) const = 0;
  // A ray from the camera through the screen point.
  virtual void ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const = 0;
};

struct UiGeometry {
  // The point of the rectangle's plane under the screen point, in world space; false when the ray is
  // parallel to the plane.
  static bool ScreenPointToWorldPointInRectangle(const UiRect& rect, Vector2 screen, const ScreenProjector* camera,
                                                 Vector3& world);
  // The same point in the rectangle's local space (origin at its pivot).
  static bool ScreenPointToLocalPointInRectangle(const UiRect& rect, Vector2 screen, const ScreenProjector* camera,
                                                 Vector2& local);
  // Whether the screen point falls inside the rectangle; padding (left, bottom, right, top) shrinks it.
  static bool RectangleContainsScreenPoint(const UiRect& rect, Vector2 screen, const ScreenProjector* camera);
  static bool RectangleContainsScreenPoint(const UiRect& rect, Vector2 screen, const ScreenProjector* camera,
                                           float padLeft, float padBottom, float padRight, float padTop);
  static Vector2 WorldToScreenPoint(const ScreenProjector* camera, const Vector3& world);
};

}  // namespace engine
