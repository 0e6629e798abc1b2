/*
 * Provides four-component float arithmetic in which w is an ordinary component: it counts in
 * lengths, dot products, interpolation and comparison. The point or direction meaning of w is
 * therefore up to the caller. Normalizing the point (2, 2, 0, 1) divides by 3 and leaves w at 1/3,
 * unlike normalizing its Vector3 part.
 */
#pragma once
// A 4D vector of floats: homogeneous points (w = 1), directions (w = 0), matrix columns.
#include <cmath>
#include <string>

#include "engine/core/math/mathf.h"
#include "engine/core/math/vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.f;
  float y = 0.f;
  float z = 0.f;
  float w = 0.f;

  static constexpr float kEpsilon = 1e-5f;

  // Leaves w at 0 too, so a default value is a zero direction and not the origin as a point.
  constexpr Vector4() = default;
  constexpr Vector4(float x, float y, float z = 0.f, float w = 0.f) : x(x), y(y), z(z), w(w) {}
  // A Vector3 widens implicitly with w = 0 (a direction); pass w = 1 for a point. Narrowing drops w.
  constexpr Vector4(Vector3 v, float w = 0.f) : x(v.x), y(v.y), z(v.z), w(w) {}
  // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), so a caller wanting the
  // projected point (1, 2, 3) divides first.
  explicit constexpr operator Vector3() const { return {x, y, z}; }

  static const Vector4 zero, one;

  // i is 0..3 (x, y, z, w).
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  // Any index other than 0, 1 or 2 selects w.
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  constexpr void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  Vector4 normalized() const { return Normalize(*this); }
  // Changes this vector in place, while normalized() returns a copy; a length of kEpsilon or less
  // becomes zero in both.
  void Normalize() { *this = Normalize(*this); }
  constexpr void Scale(Vector4 s) { x *= s.x; y *= s.y; z *= s.z; w *= s.w; }
  // Exact component comparison (== is approximate).
  constexpr bool Equals(Vector4 o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  std::string ToString() const;

  static Vector4 Normalize(Vector4 v);
  // With w = 1 on one side, the other side's w acts as an offset: (0, 1, 0, -3) and (5, 4, 2, 1)
  // give 4 - 3 = 1.
  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Between two points the w values cancel, but a point and a direction differ by 1 in w, which
  // adds to the distance.
  static float Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
  }
  // Values of t outside 0..1 extrapolate. Blending two points keeps w at 1, since b.w - a.w is 0.
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);

  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  // Scales w as well, so doubling a point with w = 1 leaves w = 2.
  friend constexpr Vector4 operator*(Vector4 a, float d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator*(float d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator/(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
  constexpr Vector4& operator+=(Vector4 o) { return *this = *this + o; }
  constexpr Vector4& operator-=(Vector4 o) { return *this = *this - o; }
  constexpr Vector4& operator*=(float d) { return *this = *this * d; }
  constexpr Vector4& operator/=(float d) { return *this = *this / d; }
  // Equal when closer than kEpsilon (squared distance below 1e-10).
  friend constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < kEpsilon * kEpsilon; }
};

inline constexpr Vector4 Vector4::zero{0.f, 0.f, 0.f, 0.f};
inline constexpr Vector4 Vector4::one{1.f, 1.f, 1.f, 1.f};

}  // namespace engine
