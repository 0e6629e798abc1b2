#pragma once
// A 4x4 float matrix acting on column vectors (p' = M * p), stored column-major: the fields run down each
// column, and mRC is row R, column C (m03, m13, m23 hold a translation). Projections follow the OpenGL clip
// convention: view space looks down -Z and depth maps to [-1, 1].
#include <cassert>
#include <string>

#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector4.h"

namespace engine {

struct Matrix4x4 {
  float m00 = 1.f, m10 = 0.f, m20 = 0.f, m30 = 0.f;  // column 0
  float m01 = 0.f, m11 = 1.f, m21 = 0.f, m31 = 0.f;  // column 1
  float m02 = 0.f, m12 = 0.f, m22 = 1.f, m32 = 0.f;  // column 2
  float m03 = 0.f, m13 = 0.f, m23 = 0.f, m33 = 1.f;  // column 3

  // Default-constructed is identity (Matrix4x4::zero is the all-zero matrix).
  constexpr Matrix4x4() = default;
  constexpr Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
      : m00(c0.x), m10(c0.y), m20(c0.z), m30(c0.w), m01(c1.x), m11(c1.y), m21(c1.z), m31(c1.w),
        m02(c2.x), m12(c2.y), m22(c2.z), m32(c2.w), m03(c3.x), m13(c3.y), m23(c3.z), m33(c3.w) {}

  static const Matrix4x4 identity, zero;

  // Column-major index 0..15: index = column * 4 + row.
  constexpr float operator[](int index) const;
  constexpr float& operator[](int index);
  constexpr float operator()(int row, int column) const { return (*this)[column * 4 + row]; }
  constexpr float& operator()(int row, int column) { return (*this)[column * 4 + row]; }
  constexpr Vector4 GetColumn(int i) const { return {(*this)(0, i), (*this)(1, i), (*this)(2, i), (*this)(3, i)}; }
  constexpr Vector4 GetRow(int i) const { return {(*this)(i, 0), (*this)(i, 1), (*this)(i, 2), (*this)(i, 3)}; }
  constexpr void SetColumn(int i, Vector4 c) {
    for (int r = 0; r < 4; ++r) (*this)(r, i) = c[r];
  }
  constexpr void SetRow(int i, Vector4 r) {
    for (int c = 0; c < 4; ++c) (*this)(i, c) = r[c];
  }
  constexpr Vector3 GetPosition() const { return {m03, m13, m23}; }

  // General inverse; Matrix4x4::zero when the matrix is singular.
  Matrix4x4 inverse() const;
  constexpr Matrix4x4 transpose() const;
  float determinant() const;

  // Transforms a point, dividing by the resulting w (projections included).
  constexpr Vector3 MultiplyPoint(Vector3 p) const {
    float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                   m20 * p.x + m21 * p.y + m22 * p.z + m23) / w;
  }
  // Transforms a point by the affine part only (no projective row, no divide).
  constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
  }
  // Transforms a direction: the upper 3x3 only, no translation.
  constexpr Vector3 MultiplyVector(Vector3 v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
  }

  // Exact element comparison (== compares columns approximately, as Vector4 does).
  constexpr bool Equals(const Matrix4x4& o) const;
  // Four tab-separated rows, each ending in a newline.
  std::string ToString() const;

  // Translation * rotation * scale: scales first, then rotates, then translates.
  static constexpr Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  static constexpr Matrix4x4 Translate(Vector3 v) { return TRS(v, Quaternion::identity, Vector3::one); }
  static constexpr Matrix4x4 Rotate(Quaternion q) { return TRS(Vector3::zero, q, Vector3::one); }
  static constexpr Matrix4x4 Scale(Vector3 v) { return TRS(Vector3::zero, Quaternion::identity, v); }
  // Maps the box x in [left, right], y in [bottom, top], z in [-near, -far] onto the cube [-1, 1]^3.
  static constexpr Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // Vertical field of view in degrees; view depth -near maps to -1 and -far to +1 after the divide.
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);

  friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 out = zero;
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) {
        float sum = 0.f;
        for (int k = 0; k < 4; ++k) sum += a(r, k) * b(k, c);
        out(r, c) = sum;
      }
    return out;
  }
  friend constexpr Vector4 operator*(const Matrix4x4& m, Vector4 v) {
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
  }
  friend constexpr bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i)
      if (!(a.GetColumn(i) == b.GetColumn(i))) return false;
    return true;
  }
};

namespace math_detail {
inline constexpr float Matrix4x4::*kMatrixElements[16] = {
    &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
    &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
    &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};
}  // namespace math_detail

inline constexpr Matrix4x4 Matrix4x4::identity{};
inline constexpr Matrix4x4 Matrix4x4::zero{Vector4::zero, Vector4::zero, Vector4::zero, Vector4::zero};

constexpr float Matrix4x4::operator[](int index) const {
  assert(index >= 0 && index < 16);
  return this->*math_detail::kMatrixElements[index];
}
constexpr float& Matrix4x4::operator[](int index) {
  assert(index >= 0 && index < 16);
  return this->*math_detail::kMatrixElements[index];
}

constexpr Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out(r, c) = (*this)(c, r);
  return out;
}

constexpr bool Matrix4x4::Equals(const Matrix4x4& o) const {
  for (int i = 0; i < 16; ++i)
    if ((*this)[i] != o[i]) return false;
  return true;
}

constexpr Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  float x2 = q.x * 2.f, y2 = q.y * 2.f, z2 = q.z * 2.f;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 m;
  m.m00 = (1.f - (yy + zz)) * s.x;
  m.m10 = (xy + wz) * s.x;
  m.m20 = (xz - wy) * s.x;
  m.m01 = (xy - wz) * s.y;
  m.m11 = (1.f - (xx + zz)) * s.y;
  m.m21 = (yz + wx) * s.y;
  m.m02 = (xz + wy) * s.z;
  m.m12 = (yz - wx) * s.z;
  m.m22 = (1.f - (xx + yy)) * s.z;
  m.m03 = t.x;
  m.m13 = t.y;
  m.m23 = t.z;
  return m;
}

constexpr Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  m.m00 = 2.f / (right - left);
  m.m11 = 2.f / (top - bottom);
  m.m22 = -2.f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  return m;
}

}  // namespace engine
