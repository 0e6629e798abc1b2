/*
 * Implements matrix inversion, the determinant, the perspective projection and text output. The
 * inverse and the determinant share Adjugate, which fills the cofactors and returns the
 * determinant in one pass. Intermediate work is done in double and narrowed to float at the end,
 * which limits the rounding error when products nearly cancel.
 */
#include "engine/core/math/matrix4x4.h"

#include <cmath>

#include "engine/core/math/string_detail.h"

namespace engine {

namespace {

// The adjugate by cofactor expansion, in double, and the determinant as the return value. Inverse and
// transpose commute, so the expansion holds for the column-major order as for the row-major one.
double Adjugate(const Matrix4x4& m, double inv[16]) {
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  // Each entry is a signed 3x3 minor. inv[4] belongs to a[1], not a[4], so the transposition an
  // adjugate needs is already built into the indices.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along a[0] to a[3], the first column, reusing the minors just computed.
  return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];  // the determinant
}

}  // namespace

Matrix4x4 Matrix4x4::inverse() const {
  double inv[16];
  double det = Adjugate(*this, inv);
  // Only an exact zero counts as singular, so a nearly singular matrix is still inverted, with
  // large elements. NaN or infinite input also ends in zero.
  if (det == 0.0 || !std::isfinite(det)) return zero;
  Matrix4x4 out;
  for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(inv[i] / det);
  return out;
}

float Matrix4x4::determinant() const {
  double inv[16];
  return static_cast<float>(Adjugate(*this, inv));
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  // The divisor 360 halves the angle while converting to radians: 90 degrees gives tan 45 and cot
  // 1.
  double cot = 1.0 / std::tan(static_cast<double>(fovDegrees) * (3.14159265358979323846 / 360.0));
  // Negative when zFar exceeds zNear. The two must differ, and aspect must not be 0, since both
  // are divisors.
  double depth = static_cast<double>(zNear) - zFar;
  Matrix4x4 m = zero;
  m.m00 = static_cast<float>(cot / aspect);
  m.m11 = static_cast<float>(cot);
  // With near 1 and far 3, m22 is -2 and m23 is -3. View z = -1 gives -1 / 1 = -1, and z = -3
  // gives 3 / 3 = 1.
  m.m22 = static_cast<float>((static_cast<double>(zFar) + zNear) / depth);
  m.m23 = static_cast<float>(2.0 * zFar * zNear / depth);
  // Makes the resulting w equal to -z, positive in front of the camera. This relies on m33 being
  // 0, so m must start from zero and not from the identity.
  m.m32 = -1.f;
  return m;
}

std::string Matrix4x4::ToString() const {
  std::string out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (c > 0) out.push_back('\t');
      // Reads by row and column, so the text shows rows although storage runs down columns.
      math_detail::AppendFixed2(out, (*this)(r, c));
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace engine
