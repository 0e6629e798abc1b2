#pragma once
// Ray casts against the enabled colliders of the running world. Layer masks select by the collider
// object's layer; the default mask skips layer 2 ("Ignore Raycast").
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collider_2d.h"

namespace engine {

class Physics {
 public:
  static constexpr int kDefaultRaycastLayers = ~(1 << 2);
  static constexpr float kInfinity = 3.4e38f;
  static bool queriesHitTriggers;

  // The nearest hit along the ray.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers);
  static void RaycastAll(const Ray& ray, float maxDistance, int layerMask, std::vector<RaycastHit>& out);

  static const std::vector<Collider*>& colliders();
};

class Physics2D {
 public:
  static bool queriesHitTriggers;
  static bool queriesStartInColliders;

  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = Physics::kInfinity,
                              int layerMask = Physics::kDefaultRaycastLayers);
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction, float distance = Physics::kInfinity,
                                              int layerMask = Physics::kDefaultRaycastLayers);
  static Collider2D* OverlapPoint(Vector2 point, int layerMask = Physics::kDefaultRaycastLayers);
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point, int layerMask = Physics::kDefaultRaycastLayers);
  // A 3D ray against 2D colliders: where it meets each collider's plane inside the shape, nearest
  // first; `distance` of each hit is along the 3D ray.
  static void GetRayIntersectionAll(const Ray& ray, float distance, int layerMask, std::vector<RaycastHit2D>& out);

  static const std::vector<Collider2D*>& colliders();
};

}  // namespace engine
