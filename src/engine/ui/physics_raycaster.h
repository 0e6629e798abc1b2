#pragma once
// Raycasters for scene objects with colliders: a ray from the event camera through the pointer, against
// 3D colliders (PhysicsRaycaster) or 2D colliders (Physics2DRaycaster), nearest first. The camera is a
// component on the raycaster's object that implements ScreenProjector; without one, the object itself
// stands for an orthographic camera looking along its forward axis (orthographicSize is half the
// screen height in world units), which is what 2D scenes need.
#include <vector>

#include "engine/physics/physics.h"
#include "engine/ui/base_raycaster.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class PhysicsRaycaster : public BaseRaycaster, private ScreenProjector {
 public:
  int eventMask = ~0;
  // 0: every hit along the ray.
  int maxRayIntersections = 0;
  float maxDistance = 1000;
  float orthographicSize = 5;
  // Cameras with a higher depth draw (and are hit) in front.
  float depth = 0;

  const ScreenProjector* eventCamera() const override;
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
  float eventCameraDepth() const override { return depth; }

 protected:
  bool MakeRay(Vector2 screen, Ray& ray) const;

 private:
  Vector3 WorldToScreenPoint(const Vector3& world) const override;
  void ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const override;
  std::vector<RaycastHit> hits_;
};

class Physics2DRaycaster : public PhysicsRaycaster {
 public:
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;

 private:
  std::vector<RaycastHit2D> hits2D_;
};

}  // namespace engine
