#pragma once
// Clips the graphics below its object to its rectangle: outside it they neither draw nor catch raycasts.
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector4.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class SceneObject;
class ScreenProjector;

class RectMask : public UiBehaviour {
 public:
  // Shrinks the clip rectangle: left, bottom, right, top.
  Vector4 padding{0, 0, 0, 0};

  bool IsRaycastLocationValid(Vector2 screenPoint, const ScreenProjector* camera) const;
  // The clip rectangle in the space of its canvas's root (padding applied).
  Rect canvasRect() const;

  // Whether an enabled RectMask strictly above the object (or on it) hides the screen point.
  static bool Clips(const SceneObject* object, Vector2 screenPoint, const ScreenProjector* camera);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
