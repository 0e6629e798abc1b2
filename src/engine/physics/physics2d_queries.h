#pragma once
// 2D queries beyond the plain ray: a ray of zero direction (every collider at the origin, at distance 0,
// the way the furniture hit test asks), and overlap of a circle, each with a layer mask.
#include <vector>

#include "engine/physics/physics.h"

namespace engine {

class Physics2DQuery {
 public:
  // Hits nearest first. A zero direction hits the colliders containing the origin, front-most first.
  static void RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask,
                         std::vector<RaycastHit2D>& out);
  static std::vector<Collider2D*> OverlapCircleAll(Vector2 center, float radius, int layerMask);
};

}  // namespace engine
