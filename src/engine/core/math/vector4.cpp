/*
 * Normalizes and steps four-component vectors, with w counting toward length like the other three.
 */
#include "engine/core/math/vector4.h"

#include "engine/core/math/string_detail.h"

namespace engine {

std::string Vector4::ToString() const { return math_detail::FloatTuple({x, y, z, w}); }

Vector4 Vector4::Normalize(Vector4 v) {
  float mag = v.magnitude();
  return mag > kEpsilon ? v / mag : zero;
}

Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
  Vector4 to = target - current;
  float sqrDist = to.sqrMagnitude();
  // Returning on zero distance keeps the division below defined; a negative step moves away and
  // never snaps.
  if (sqrDist == 0.f || (maxDistanceDelta >= 0.f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + to / std::sqrt(sqrDist) * maxDistanceDelta;
}

}  // namespace engine
