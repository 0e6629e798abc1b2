/*
 * Integer arithmetic stays in Vector2Int, while a float factor or divisor widens to Vector2 first.
 * Coming back to ints takes a named rounding choice. Equality is exact and the hash is built from
 * the same two components, so equal cells hash alike, as unordered containers require.
 */
#pragma once
// A 2D vector of ints: grid cells and pixel coordinates. Hashable, for keying maps of cells.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/math/mathf.h"
#include "engine/core/math/vector2.h"

namespace engine {

struct Vector2Int {
  int x = 0;
  int y = 0;

  constexpr Vector2Int() = default;
  constexpr Vector2Int(int x, int y) : x(x), y(y) {}
  // Widens implicitly to Vector2; the other way goes through FloorToInt, RoundToInt or CeilToInt.
  constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

  // Only declared here because the type is still incomplete inside its own body; the constexpr
  // definitions follow the struct.
  static const Vector2Int zero, one, up, down, left, right;

  // i is 0 (x) or 1 (y).
  constexpr int operator[](int i) const { return i == 0 ? x : y; }
  constexpr int& operator[](int i) { return i == 0 ? x : y; }
  constexpr void Set(int newX, int newY) { x = newX; y = newY; }

  // A double holds every int exactly, which a float does not, so precision is lost only in the
  // final cast.
  float magnitude() const { return static_cast<float>(std::sqrt(static_cast<double>(sqrMagnitude()))); }
  // Computed in int, so the sum must fit: components up to 32767 in size always do, since 2 *
  // 32767 * 32767 is 2147352578.
  constexpr int sqrMagnitude() const { return x * x + y * y; }
  constexpr void Scale(Vector2Int s) { x *= s.x; y *= s.y; }
  // Clamps each component into [min, max] of the matching components.
  constexpr void Clamp(Vector2Int min, Vector2Int max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
  }
  std::string ToString() const;

  static float Distance(Vector2Int a, Vector2Int b) { return (a - b).magnitude(); }
  static constexpr Vector2Int Scale(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2Int Min(Vector2Int a, Vector2Int b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
  static constexpr Vector2Int Max(Vector2Int a, Vector2Int b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
  // Floor and ceil differ from a cast on opposite sides of zero: -1.5 floors to -2, where
  // truncation would give -1.
  static Vector2Int FloorToInt(Vector2 v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
  static Vector2Int RoundToInt(Vector2 v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
  static Vector2Int CeilToInt(Vector2 v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }

  friend constexpr Vector2Int operator+(Vector2Int a, Vector2Int b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2Int operator-(Vector2Int a, Vector2Int b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2Int operator-(Vector2Int a) { return {-a.x, -a.y}; }
  friend constexpr Vector2Int operator*(Vector2Int a, Vector2Int b) { return {a.x * b.x, a.y * b.y}; }
  friend constexpr Vector2Int operator*(Vector2Int a, int d) { return {a.x * d, a.y * d}; }
  friend constexpr Vector2Int operator*(int d, Vector2Int a) { return {a.x * d, a.y * d}; }
  // Integer division, truncating toward zero.
  friend constexpr Vector2Int operator/(Vector2Int a, int d) { return {a.x / d, a.y / d}; }
  // A float factor gives a Vector2 rather than truncating silently.
  friend constexpr Vector2 operator*(Vector2Int a, float d) { return Vector2(a) * d; }
  friend constexpr Vector2 operator*(float d, Vector2Int a) { return Vector2(a) * d; }
  // The divisor's type picks the overload: (3, 4) / 2 is (1, 2), but (3, 4) / 2.f is (1.5, 2).
  friend constexpr Vector2 operator/(Vector2Int a, float d) { return Vector2(a) / d; }
  constexpr Vector2Int& operator+=(Vector2Int o) { return *this = *this + o; }
  constexpr Vector2Int& operator-=(Vector2Int o) { return *this = *this - o; }
  constexpr Vector2Int& operator*=(int d) { return *this = *this * d; }
  friend constexpr bool operator==(Vector2Int a, Vector2Int b) { return a.x == b.x && a.y == b.y; }
};

inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

namespace math_detail {
// splitmix64's finaliser: neighbouring cells land far apart.
constexpr std::uint64_t Mix64(std::uint64_t h) {
  // Multiplication carries changes only toward higher bits, so the shifts fold the high half back
  // down between rounds. Each step is reversible, so distinct inputs keep distinct 64-bit results.
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}
}  // namespace math_detail

}  // namespace engine

// Lets Vector2Int key the standard unordered containers without naming a hasher; it must stay
// consistent with operator==.
template <>
struct std::hash<engine::Vector2Int> {
  std::size_t operator()(engine::Vector2Int v) const noexcept {
    // Each component goes through uint32 first so a negative y is not sign-extended over x: (1,
    // -1) packs to 0x00000001FFFFFFFF. Every cell gets its own packed value.
    std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32) |
                           static_cast<std::uint32_t>(v.y);
    // Where size_t has 32 bits the cast keeps the low half, which the mixing has already made
    // depend on x.
    return static_cast<std::size_t>(engine::math_detail::Mix64(packed));
  }
};
