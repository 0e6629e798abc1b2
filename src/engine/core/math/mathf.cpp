/*
 * Holds the scalar helpers too long for the header: a damped approach whose velocity the caller
 * keeps between calls, and roundings that work in double and saturate when converted to int.
 */
#include "engine/core/math/mathf.h"

#include <climits>

namespace engine::Mathf {

namespace {
int SaturateToInt(double d) {
  if (std::isnan(d)) return 0;
  // Range checks come before the cast, which is undefined for a double that does not fit in int.
  if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(d);
}
}  // namespace

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  // No smoothing time: the target at once, instead of a step as far as the clamp lets it fly.
  if (!(smoothTime > 0.f)) {
    currentVelocity = 0.f;
    return target;
  }
  smoothTime = Max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  // Approximates e^-x without calling exp: x = 1 gives 1 / 2.715, about 0.368.
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  // Moves the working target to match the clamped distance; originalTo keeps the real one for the
  // overshoot test.
  target = current - change;
  float temp = (currentVelocity + omega * change) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  if ((originalTo - current > 0.f) == (output > originalTo)) {  // reached or passed the target
    output = originalTo;
    currentVelocity = 0.f;
  }
  return output;
}

float Round(float f) {
  double d = f;
  double floor = std::floor(d);
  double frac = d - floor;
  // Also holds below zero: -2.5 has floor -3, which is odd, so it becomes -2.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(floor, 2.0) != 0.0)) floor += 1.0;
  return static_cast<float>(floor);
}

int RoundToInt(float f) { return SaturateToInt(Round(f)); }
int FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
int CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }

}  // namespace engine::Mathf
