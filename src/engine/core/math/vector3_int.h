/*
 * Provides component-wise arithmetic on three ints and the bridge to float vectors. Int operands
 * keep results in ints, a float operand widens to Vector3 first, and the way back goes through a
 * named rounding function. Equality is exact, which the hash at the end depends on: equal cells
 * must give equal hashes.
 */
#pragma once
// A 3D vector of ints: grid cells with a layer or depth. Hashable, for keying maps of cells.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/math/mathf.h"
#include "engine/core/math/vector2_int.h"
#include "engine/core/math/vector3.h"

namespace engine {

struct Vector3Int {
  int x = 0;
  int y = 0;
  int z = 0;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int x, int y, int z = 0) : x(x), y(y), z(z) {}
  // Converting from or to Vector2Int (z = 0, or z dropped) is explicit; widening to Vector3 is implicit.
  explicit constexpr Vector3Int(Vector2Int v, int z = 0) : x(v.x), y(v.y), z(z) {}
  explicit constexpr operator Vector2Int() const { return {x, y}; }
  // Floats hold every int only up to 2^24, so 16777217 arrives as 16777216.
  constexpr operator Vector3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }

  // Defined after the class, since a constexpr object needs its type to be complete.
  static const Vector3Int zero, one, up, down, left, right, forward, back;

  // i is 0 (x), 1 (y) or 2 (z).
  constexpr int operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Returns a reference so a component can be assigned by index; anything other than 0 or 1
  // selects z.
  constexpr int& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr void Set(int newX, int newY, int newZ) { x = newX; y = newY; z = newZ; }

  // A double holds any int exactly, so the squared length isn't rounded before the root is taken.
  float magnitude() const { return static_cast<float>(std::sqrt(static_cast<double>(sqrMagnitude()))); }
  // The sum must fit in an int: (30000, 30000, 0) gives 1.8 billion and fits, while (40000, 40000,
  // 0) would need 3.2 billion. magnitude and Distance share this limit.
  constexpr int sqrMagnitude() const { return x * x + y * y + z * z; }
  constexpr void Scale(Vector3Int s) { x *= s.x; y *= s.y; z *= s.z; }
  // Clamps each component into [min, max] of the matching components.
  constexpr void Clamp(Vector3Int min, Vector3Int max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
    z = Mathf::Clamp(z, min.z, max.z);
  }
  std::string ToString() const;

  static float Distance(Vector3Int a, Vector3Int b) { return (a - b).magnitude(); }
  static constexpr Vector3Int Scale(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3Int Min(Vector3Int a, Vector3Int b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  }
  static constexpr Vector3Int Max(Vector3Int a, Vector3Int b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  }
  static Vector3Int FloorToInt(Vector3 v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
  }
  static Vector3Int RoundToInt(Vector3 v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }
  static Vector3Int CeilToInt(Vector3 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)}; }

  friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3Int operator-(Vector3Int a) { return {-a.x, -a.y, -a.z}; }
  // Multiplies matching components and is not a dot product: (1, 2, 3) * (4, 5, 6) is (4, 10, 18).
  friend constexpr Vector3Int operator*(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend constexpr Vector3Int operator*(Vector3Int a, int d) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3Int operator*(int d, Vector3Int a) { return {a.x * d, a.y * d, a.z * d}; }
  // Integer division, truncating toward zero.
  friend constexpr Vector3Int operator/(Vector3Int a, int d) { return {a.x / d, a.y / d, a.z / d}; }
  // A float factor gives a Vector3 rather than truncating silently.
  friend constexpr Vector3 operator*(Vector3Int a, float d) { return Vector3(a) * d; }
  // Write 2.f rather than 2.0: a double converts equally well to int and float, which makes the
  // call ambiguous.
  friend constexpr Vector3 operator*(float d, Vector3Int a) { return Vector3(a) * d; }
  friend constexpr Vector3 operator/(Vector3Int a, float d) { return Vector3(a) / d; }
  constexpr Vector3Int& operator+=(Vector3Int o) { return *this = *this + o; }
  constexpr Vector3Int& operator-=(Vector3Int o) { return *this = *this - o; }
  constexpr Vector3Int& operator*=(int d) { return *this = *this * d; }
  friend constexpr bool operator==(Vector3Int a, Vector3Int b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

}  // namespace engine

template <>
struct std::hash<engine::Vector3Int> {
  std::size_t operator()(engine::Vector3Int v) const noexcept {
    using engine::math_detail::Mix64;
    // Going through uint32_t stops a negative y from sign-extending over x: (1, -1) packs to
    // 0x00000001FFFFFFFF.
    std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32) |
                           static_cast<std::uint32_t>(v.y);
    // x and y already fill 64 bits, so z needs a second round. Without the inner mix, (0, 1, 0)
    // and (0, 0, 1) would both reach the outer one as 1.
    return static_cast<std::size_t>(Mix64(Mix64(packed) ^ static_cast<std::uint32_t>(v.z)));
  }
};
