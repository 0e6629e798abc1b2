#pragma once
// Tolerance assertions for the math tests; failures print full precision, not ToString's two decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector3.h"

namespace hearth::test {

inline std::string Precise(engine::Vector3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.7g, %.7g, %.7g)", v.x, v.y, v.z);
  return buf;
}

inline ::testing::AssertionResult Near(engine::Vector3 got, engine::Vector3 want, double tol = 1e-5) {
  double dx = got.x - want.x, dy = got.y - want.y, dz = got.z - want.z;
  double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << Precise(got) << " is " << d << " from " << Precise(want);
}

// Angle in degrees between the rotations of two quaternions, computed here independently of the library.
inline double RotationGap(engine::Quaternion a, engine::Quaternion b) {
  double na = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
  double nb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
  double dot = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w) / (na * nb);
  dot = std::fabs(dot);
  if (dot > 1.0) dot = 1.0;
  return 2.0 * std::acos(dot) * 180.0 / 3.14159265358979323846;
}

inline ::testing::AssertionResult SameRotation(engine::Quaternion got, engine::Quaternion want, double tolDeg = 1e-3) {
  double gap = RotationGap(got, want);
  if (gap <= tolDeg) return ::testing::AssertionSuccess();
  char buf[160];
  std::snprintf(buf, sizeof buf, "(%.7g, %.7g, %.7g, %.7g) is %g deg from (%.7g, %.7g, %.7g, %.7g)", got.x, got.y,
                got.z, got.w, gap, want.x, want.y, want.z, want.w);
  return ::testing::AssertionFailure() << buf;
}

// Difference of two angles in degrees, modulo 360, in [0, 180].
inline double AngleGap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace hearth::test
