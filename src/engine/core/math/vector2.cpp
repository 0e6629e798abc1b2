/*
 * Holds the Vector2 operations that need a square root, trigonometry or text. Thresholds are
 * mostly tested on squared lengths, so the root is taken only when a vector must be rescaled.
 * SmoothDamp keeps its state in the caller's currentVelocity, which has to be passed back on each
 * step.
 */
#include "engine/core/math/vector2.h"

#include "engine/core/math/string_detail.h"

namespace engine {

std::string Vector2::ToString() const { return math_detail::FloatTuple({x, y}); }

Vector2 Vector2::Normalize(Vector2 v) {
  float mag = v.magnitude();
  return mag > kEpsilon ? v / mag : zero;
}

Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  Vector2 to = target - current;
  float sqrDist = to.sqrMagnitude();
  // Returning target at zero distance also avoids dividing by zero below. A negative
  // maxDistanceDelta skips the snap and moves current away from target.
  if (sqrDist == 0.f || (maxDistanceDelta >= 0.f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + to / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  float sqrMag = v.sqrMagnitude();
  if (sqrMag > maxLength * maxLength) return v / std::sqrt(sqrMag) * maxLength;
  return v;
}

float Vector2::Angle(Vector2 from, Vector2 to) {
  // atan2 of |cross| and dot stays accurate for tiny and near-opposite angles, where acos does not.
  double cross = static_cast<double>(from.x) * to.y - static_cast<double>(from.y) * to.x;
  double dot = static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y;
  return static_cast<float>(std::atan2(std::fabs(cross), dot) * (180.0 / 3.14159265358979323846));
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The cross product is positive when to lies counterclockwise of from: (1, 0) to (0, 1) gives 1,
  // hence +90.
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  // The floor keeps omega finite when smoothTime is zero or negative.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  // Rational approximation of e^-x: at x = 1 it gives 1 / 2.715 = 0.368.
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector2 change = current - target;
  Vector2 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  float sqrMag = change.sqrMagnitude();
  if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
  // Aims at a nearer point when change was capped; originalTo keeps the real goal for the
  // overshoot test.
  target = current - change;
  Vector2 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  Vector2 output = target + (change + temp) * exp;
  if (Dot(originalTo - current, output - originalTo) > 0.f) {  // passed the target
    output = originalTo;
    currentVelocity = zero;
  }
  return output;
}

}  // namespace engine
