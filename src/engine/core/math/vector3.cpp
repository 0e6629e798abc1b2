/*
 * Stateless vector arithmetic: functions return their results by value, and SmoothDamp alone
 * carries something between calls, through the caller's velocity reference. SignedAngle builds on
 * Angle and ProjectOnPlane on Project, so the degenerate cases of the inner function decide those
 * of the outer one. Zero-length input is tested before the divisions by a vector's length.
 */
#include "engine/core/math/vector3.h"

#include "engine/core/math/string_detail.h"

namespace engine {

std::string Vector3::ToString() const { return math_detail::FloatTuple({x, y, z}); }

Vector3 Vector3::Normalize(Vector3 v) {
  float mag = v.magnitude();
  return mag > kEpsilon ? v / mag : zero;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  Vector3 to = target - current;
  float sqrDist = to.sqrMagnitude();
  // The zero test also keeps the division below from being 0/0. A negative maxDistanceDelta skips
  // the snap and moves away from target.
  if (sqrDist == 0.f || (maxDistanceDelta >= 0.f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) return target;
  return current + to / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  float sqrMag = v.sqrMagnitude();
  if (sqrMag > maxLength * maxLength) return v / std::sqrt(sqrMag) * maxLength;
  return v;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  // atan2 of |cross| and dot stays accurate for tiny and near-opposite angles, where acos does not.
  double ax = from.x, ay = from.y, az = from.z, bx = to.x, by = to.y, bz = to.z;
  double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  // Both atan2 arguments scale with the two lengths, so neither vector needs normalising; a zero
  // vector gives atan2(0, 0) = 0.
  double dot = ax * bx + ay * by + az * bz;
  return static_cast<float>(std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) *
                            (180.0 / 3.14159265358979323846));
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  float sqrMag = Dot(onNormal, onNormal);
  if (sqrMag < Mathf::Epsilon) return zero;
  // Dividing by the squared length lets onNormal have any length: (3, 4, 0) onto (2, 0, 0) is 6 /
  // 4 = 1.5 times it, (3, 0, 0).
  return onNormal * (Dot(v, onNormal) / sqrMag);
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  if (!(smoothTime > 0.f)) {
    currentVelocity = zero;
    return target;
  }
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715 = 0.368.
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vector3 change = current - target;
  Vector3 originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  float sqrMag = change.sqrMagnitude();
  if (sqrMag > maxChange * maxChange) change = change / std::sqrt(sqrMag) * maxChange;
  // Capping change moves the working target nearer; originalTo keeps the real one for the
  // overshoot test.
  target = current - change;
  Vector3 temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  Vector3 output = target + (change + temp) * exp;
  if (Dot(originalTo - current, output - originalTo) > 0.f) {  // passed the target
    output = originalTo;
    currentVelocity = zero;
  }
  return output;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  t = Mathf::Clamp01(t);
  const float la = a.magnitude(), lb = b.magnitude();
  if (la < kEpsilon || lb < kEpsilon) return LerpUnclamped(a, b, t);
  const Vector3 na = a / la, nb = b / lb;
  const float cosAngle = Mathf::Clamp(Dot(na, nb), -1.f, 1.f);
  // Length blends linearly while direction turns: (2, 0, 0) to (0, 4, 0) at t = 0.5 has length 3
  // at 45 degrees.
  const float length = la + (lb - la) * t;
  // Within about 0.8 degrees the cross product is too short to give a reliable axis, so the
  // directions are blended instead.
  if (cosAngle > 0.9999f) return LerpUnclamped(na, nb, t).normalized() * length;
  Vector3 axis = Cross(na, nb);
  if (axis.sqrMagnitude() < 1e-12f) {  // opposite: any axis at right angles will do
    // Switching to up when na lies close to the X axis keeps this cross product well away from
    // zero.
    axis = Cross(na, Mathf::Abs(na.x) < 0.9f ? right : up);
  }
  axis.Normalize();
  // Rodrigues' turn of na about axis by t of the angle between them.
  const float angle = std::acos(cosAngle) * t;
  const float c = std::cos(angle), s = std::sin(angle);
  const Vector3 turned = na * c + Cross(axis, na) * s + axis * (Dot(axis, na) * (1.f - c));
  return turned * length;
}

}  // namespace engine
