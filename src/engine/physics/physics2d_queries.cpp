/*
 * Answers ray queries that may have no direction and circle overlap queries, building on
 * Physics2D's collider list and the world outlines of Contacts2D.
 */
#include "engine/physics/physics2d_queries.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/contacts_2d.h"

namespace engine {

void Physics2DQuery::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask,
                                std::vector<RaycastHit2D>& out) {
  out.clear();
  // Without a direction the query becomes a point test, and its hits keep the default zero normal,
  // distance and fraction.
  if (direction.sqrMagnitude() > 0) {
    out = Physics2D::RaycastAll(origin, direction, distance, layerMask);
    return;
  }
  for (Collider2D* c : Physics2D::OverlapPointAll(origin, layerMask)) {
    RaycastHit2D h;
    h.collider = c;
    h.point = origin;
    out.push_back(h);
  }
}

std::vector<Collider2D*> Physics2DQuery::OverlapCircleAll(Vector2 center, float radius, int layerMask) {
  std::vector<Collider2D*> out;
  std::vector<std::vector<Vector2>> outline;
  const float r2 = radius * radius;
  for (Collider2D* c : Physics2D::colliders()) {
    if (!c->isActiveAndEnabled() || (c->isTrigger && !Physics2D::queriesHitTriggers)) continue;
    // Masking with 31 keeps the shift within the int's bits. An object on layer 2 tests bit 4,
    // which the default mask leaves clear.
    if (!(layerMask & (1 << (c->sceneObject()->layer() & 31)))) continue;
    bool hit = c->OverlapPoint(center);
    if (!hit) {
      Contacts2D::WorldOutline(*c, outline);
      for (const auto& p : outline) {
        for (size_t i = 0; i < p.size() && !hit; ++i) {
          const Vector2 a = p[i], b = p[(i + 1) % p.size()];
          const Vector2 ab = b - a;
          const float len2 = ab.sqrMagnitude();
          // Projects the centre onto the edge and clamps to its ends. For edge (0,0)-(2,0) and
          // centre (3,1), t is 1.5, clamped to 1; the squared distance to (2,0) is 2, so radius 1
          // misses and 1.5 hits. A zero-length edge counts as its start point.
          float t = len2 > 0 ? Vector2::Dot(center - a, ab) / len2 : 0;
          t = t < 0 ? 0 : (t > 1 ? 1 : t);
          hit = (a + ab * t - center).sqrMagnitude() <= r2;
        }
        if (hit) break;
      }
    }
    if (hit) out.push_back(c);
  }
  return out;
}

}  // namespace engine
