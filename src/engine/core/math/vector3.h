#pragma once
// A 3D vector of floats. Left-handed: +X right, +Y up, +Z forward; Cross(right, up) == forward.
#include <cmath>
#include <string>

#include "engine/core/math/mathf.h"
#include "engine/core/math/vector2.h"

namespace engine {

struct Vector3 {
  float x = 0.f;
  float y = 0.f;
  float z = 0.f;

  // == treats vectors closer than kEpsilon as equal; Normalize maps shorter ones to zero.
  static constexpr float kEpsilon = 1e-5f;

  constexpr Vector3() = default;
  constexpr Vector3(float x, float y, float z = 0.f) : x(x), y(y), z(z) {}
  // A Vector2 widens implicitly with z = 0; narrowing back drops z and must be spelled out.
  constexpr Vector3(Vector2 v, float z = 0.f) : x(v.x), y(v.y), z(z) {}
  explicit constexpr operator Vector2() const { return {x, y}; }

  static const Vector3 zero, one, up, down, left, right, forward, back;

  // i is 0 (x), 1 (y) or 2 (z).
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  constexpr void Scale(Vector3 s) { x *= s.x; y *= s.y; z *= s.z; }
  // Exact component comparison (== is approximate).
  constexpr bool Equals(Vector3 o) const { return x == o.x && y == o.y && z == o.z; }
  std::string ToString() const;

  static Vector3 Normalize(Vector3 v);
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z).magnitude(); }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  // Moves current toward target by at most maxDistanceDelta, never past it.
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float Angle(Vector3 from, Vector3 to);
  // Angle in degrees, positive when turning from -> to is a positive rotation about axis
  // (the sense of Quaternion::AngleAxis: about +Y, +Z turns toward +X).
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  // Component of v along onNormal (any length); zero when onNormal is zero.
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  // v minus its component along planeNormal.
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  // Mirrors direction off the plane with unit normal normal.
  static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
    float f = -2.f * Dot(normal, direction);
    return {f * normal.x + direction.x, f * normal.y + direction.y, f * normal.z + direction.z};
  }
  // Turns a toward b as directions by t (clamped) of the angle between them, lengths interpolated.
  static Vector3 Slerp(Vector3 a, Vector3 b, float t);
  // Critically damped approach of target, as Mathf::SmoothDamp, capped by maxSpeed, never overshooting.
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator*(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator/(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float d) { return *this = *this * d; }
  constexpr Vector3& operator/=(float d) { return *this = *this / d; }
  // Equal when closer than kEpsilon (squared distance below 1e-10).
  friend constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < kEpsilon * kEpsilon; }
};

inline constexpr Vector3 Vector3::zero{0.f, 0.f, 0.f};
inline constexpr Vector3 Vector3::one{1.f, 1.f, 1.f};
inline constexpr Vector3 Vector3::up{0.f, 1.f, 0.f};
inline constexpr Vector3 Vector3::down{0.f, -1.f, 0.f};
inline constexpr Vector3 Vector3::left{-1.f, 0.f, 0.f};
inline constexpr Vector3 Vector3::right{1.f, 0.f, 0.f};
inline constexpr Vector3 Vector3::forward{0.f, 0.f, 1.f};
inline constexpr Vector3 Vector3::back{0.f, 0.f, -1.f};

}  // namespace engine
