#pragma once
// Rotations as unit quaternions. Angles are degrees; Euler(x, y, z) rotates about Z first, then X, then Y
// (q = qY * qX * qZ). A positive angle about +Y turns +Z toward +X, about +X turns +Y toward +Z, about +Z
// turns +X toward +Y.
#include <string>

#include "engine/core/math/vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.f;
  float y = 0.f;
  float z = 0.f;
  float w = 1.f;  // default-constructed is identity, not the degenerate zero quaternion

  // == holds when |Dot| > 1 - kEpsilon: rotations within about 0.16 degrees compare equal.
  static constexpr float kEpsilon = 1e-6f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  static const Quaternion identity;

  constexpr void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }
  // Euler angles (degrees, each in [0, 360)) with Euler(eulerAngles()) == *this. x is kept within
  // [0, 90] or [270, 360); at x = +-90 (gimbal lock) z is 0 and y carries the whole turn about the vertical.
  Vector3 eulerAngles() const;
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  // The rotation as an angle in degrees (0..360) about a unit axis; +X when the angle is 0.
  void ToAngleAxis(float& angle, Vector3& axis) const;
  // Exact component comparison (== compares rotations approximately).
  constexpr bool Equals(Quaternion o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  std::string ToString() const;

  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 euler) { return Euler(euler.x, euler.y, euler.z); }
  // Rotation by angle degrees about axis (any length); identity for a zero axis.
  static Quaternion AngleAxis(float angle, Vector3 axis);
  // Rotation whose +Z points along forward and whose +Y is as close to upwards as possible. When forward is
  // parallel to upwards it is the shortest turn of +Z onto forward; identity for a zero forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up);
  // Shortest rotation turning direction from onto direction to. Opposite directions turn 180 degrees about
  // an axis perpendicular to from.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Spherical interpolation along the shorter arc, constant angular speed; t clamped to 0..1.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear interpolation along the shorter arc; cheaper than Slerp, not constant speed.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Inverse(Quaternion q);
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees (0..180) of the rotation taking a to b.
  static float Angle(Quaternion a, Quaternion b);
  // Turns from toward to by at most maxDegreesDelta, never past to.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  // Unit length; identity for the zero quaternion.
  static Quaternion Normalize(Quaternion q);

  // a * b rotates by b first, then by a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  // Rotates v (q of unit length).
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    float x2 = q.x * 2.f, y2 = q.y * 2.f, z2 = q.z * 2.f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1.f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1.f - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1.f - (xx + yy)) * v.z};
  }
  constexpr Quaternion& operator*=(Quaternion o) { return *this = *this * o; }
  // Same rotation within about 0.16 degrees; q and -q are the same rotation.
  friend constexpr bool operator==(Quaternion a, Quaternion b) { return Mathf::Abs(Dot(a, b)) > 1.f - kEpsilon; }
};

inline constexpr Quaternion Quaternion::identity{0.f, 0.f, 0.f, 1.f};

}  // namespace engine
