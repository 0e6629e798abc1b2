#pragma once
// Scalar helpers in the style of a game engine's Mathf: clamping, interpolation, angles in degrees, rounding.
#include <cmath>
#include <concepts>
#include <limits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
// The smallest positive float (a denormal), as a typical engine defines Mathf.Epsilon.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

constexpr float Abs(float f) { return f < 0.f ? -f : f; }
constexpr float Min(float a, float b) { return a < b ? a : b; }
constexpr float Max(float a, float b) { return a > b ? a : b; }

constexpr float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
// Integer clamp; mixed int/float arguments take the float overload.
template <std::integral T>
constexpr T Clamp(T value, T min, T max) { return value < min ? min : (value > max ? max : value); }
constexpr float Clamp01(float value) { return Clamp(value, 0.f, 1.f); }

constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where value lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) { return a != b ? Clamp01((value - a) / (b - a)) : 0.f; }
// Hermite interpolation from `from` to `to` (not GLSL's edge form).
constexpr float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.f * t * t * t + 3.f * t * t;
  return to * t + from * (1.f - t);
}
// Moves current toward target by at most maxDelta, never past it.
constexpr float MoveTowards(float current, float target, float maxDelta) {
  if (Abs(target - current) <= maxDelta) return target;
  return current + (target - current >= 0.f ? maxDelta : -maxDelta);
}

// 1 for zero and positive values (and -0), -1 for negative ones.
constexpr float Sign(float f) { return f >= 0.f ? 1.f : -1.f; }

// Equal within a relative 1e-6, or within a few denormals near zero.
constexpr bool Approximately(float a, float b) {
  return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.f);
}

// t wrapped into [0, length].
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
// t bounced back and forth between 0 and length.
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.f);
  return length - std::fabs(t - length);
}
// Shortest difference from current to target in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.f);
  if (delta > 180.f) delta -= 360.f;
  return delta;
}
// Lerp along the shortest way around the circle, in degrees.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// Critically damped approach of target; velocity carries the state between calls. The speed is capped by
// maxSpeed (Mathf::Infinity for none) and the result never overshoots target. A smoothing time of zero or
// less sets the target at once.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime);

// Rounds to the nearest integer, halves to the even one (2.5 -> 2, 3.5 -> 4).
float Round(float f);
// Float-to-int conversions saturate at the int range; NaN gives 0.
int RoundToInt(float f);
int FloorToInt(float f);
int CeilToInt(float f);

}  // namespace engine::Mathf
