/*
 * Checks Matrix4x4 for storage layout, TRS composition, inversion, projection, equality and text.
 * Expected values are either worked out by hand or computed with Quaternion and Vector3 alone, so
 * most checks do not lean on the matrix code they test. kTransforms feeds both the TRS and the
 * inverse tests, so a row added there must hold for both. The two helpers return an
 * AssertionResult, which lets a failure print the offending element along with the matrix.
 */
#include "engine/core/math/matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math/math_expect.h"

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using hearth::test::Near;

::testing::AssertionResult NearMatrix(const Matrix4x4& got, const Matrix4x4& want, float tol) {
  // The comparison is a negated <=, so a NaN element fails; a plain > would let it pass.
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(got[i] - want[i]) <= tol))
      return ::testing::AssertionFailure() << "element " << i << ": " << got[i] << " vs " << want[i] << "\n"
                                           << got.ToString();
  return ::testing::AssertionSuccess();
}

// a * b is the identity up to float rounding, judged per element against the size of the terms summed.
::testing::AssertionResult ProductIsIdentity(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 p = a * b;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Sums the magnitudes of the four terms behind this element. Large terms that cancel leave
      // an error in proportion to their size: magnitudes adding up to 600 allow about 6e-3, while
      // magnitudes near 1 allow about 1e-5.
      float scale = 0.f;
      for (int k = 0; k < 4; ++k) scale += std::fabs(a(r, k) * b(k, c));
      float want = r == c ? 1.f : 0.f;
      if (!(std::fabs(p(r, c) - want) <= 1e-5f * scale + 1e-6f))
        return ::testing::AssertionFailure() << "(" << r << ", " << c << ") = " << p(r, c) << "\n" << p.ToString();
    }
  return ::testing::AssertionSuccess();
}

struct Trs { Vector3 t; Quaternion r; Vector3 s; };
const Trs kTransforms[] = {
    {{0, 0, 0}, Quaternion::identity, {1, 1, 1}},
    {{1, 2, 3}, Quaternion::Euler(0, 90, 0), {1, 1, 1}},
    {{-5, 0.5f, 10}, Quaternion::Euler(30, -45, 120), {2, 3, 0.5f}},
    {{100, -200, 300}, Quaternion::Euler(89, 10, -10), {0.01f, 5, 1}},
    {{0, 0, 0}, Quaternion::AngleAxis(200, {1, 1, 0}), {-1, 2, 2}},  // a mirroring scale
};

TEST(Matrix4x4, StorageIsColumnMajorWithRowColumnNames) {
  Matrix4x4 m = Matrix4x4::zero;
  // Every element holds its own index, so row r, column c must read r + 4 * c: m23 is 2 + 12 = 14.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i);
  EXPECT_EQ(m.m10, 1.f);  // index 1 is row 1 of column 0
  EXPECT_EQ(m.m01, 4.f);
  EXPECT_EQ(m.m23, 14.f);
  EXPECT_EQ(m(2, 3), 14.f);
  EXPECT_TRUE(m.GetColumn(3).Equals(Vector4(12, 13, 14, 15)));
  EXPECT_TRUE(m.GetRow(1).Equals(Vector4(1, 5, 9, 13)));
  EXPECT_EQ(m.transpose()(3, 2), 14.f);
  EXPECT_TRUE(Matrix4x4().Equals(Matrix4x4::identity));
  Matrix4x4 t = Matrix4x4::Translate({7, 8, 9});
  EXPECT_TRUE(Near(t.GetPosition(), {7, 8, 9}));
  EXPECT_EQ(t.m03, 7.f);
}

TEST(Matrix4x4, TrsAppliesScaleThenRotationThenTranslation) {
  const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3, 4.5f, 2}};
  for (const auto& x : kTransforms) {
    Matrix4x4 m = Matrix4x4::TRS(x.t, x.r, x.s);
    EXPECT_TRUE(NearMatrix(m, Matrix4x4::Translate(x.t) * Matrix4x4::Rotate(x.r) * Matrix4x4::Scale(x.s), 1e-4f));
    for (Vector3 p : points) {
      Vector3 manual = x.r * Vector3::Scale(p, x.s) + x.t;
      EXPECT_TRUE(Near(m.MultiplyPoint(p), manual, 1e-4));
      EXPECT_TRUE(Near(m.MultiplyPoint3x4(p), manual, 1e-4));
      // MultiplyVector leaves the translation out, so x.t is missing from the expected value.
      EXPECT_TRUE(Near(m.MultiplyVector(p), x.r * Vector3::Scale(p, x.s), 1e-4));
      Vector4 h = m * Vector4(p, 1.f);
      EXPECT_TRUE(Near(Vector3(h), manual, 1e-4));
      EXPECT_FLOAT_EQ(h.w, 1.f);
    }
    // A rotation has determinant 1 and a translation does not change it, which leaves the product
    // of the scales: 2 * 3 * 0.5 = 3 for the third row, -4 for the mirroring one.
    EXPECT_NEAR(m.determinant(), x.s.x * x.s.y * x.s.z, 1e-4f);
  }
}

TEST(Matrix4x4, InverseUndoesTrsAndGeneralMatrices) {
  for (const auto& x : kTransforms) {
    Matrix4x4 m = Matrix4x4::TRS(x.t, x.r, x.s);
    Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(ProductIsIdentity(m, inv));
    EXPECT_TRUE(ProductIsIdentity(inv, m));
    EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint({1, -2, 3})), {1, -2, 3}, 1e-3));
  }
  // A projective matrix with no zero entries exercises every cofactor.
  Matrix4x4 general(Vector4(2, 1, 0.5f, 0.1f), Vector4(-1, 3, 0.25f, 0.2f), Vector4(0.3f, -0.7f, 4, 0.3f),
                    Vector4(5, 6, 7, 1));
  EXPECT_TRUE(ProductIsIdentity(general, general.inverse()));
  EXPECT_NEAR(general.determinant() * general.inverse().determinant(), 1.f, 1e-5f);
  Matrix4x4 p = Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000);
  EXPECT_TRUE(ProductIsIdentity(p, p.inverse()));

  // Flattening y makes the determinant exactly 0. inverse() then answers with the zero matrix, not
  // with infinities or NaN.
  Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
  EXPECT_EQ(singular.determinant(), 0.f);
  EXPECT_TRUE(singular.inverse().Equals(Matrix4x4::zero));
}

TEST(Matrix4x4, PerspectiveMapsTheFrustumOntoClipSpace) {
  const float fov = 60, aspect = 16.f / 9.f, n = 0.5f, f = 100;
  Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, n, f);
  // Half the frustum's height at distance 1, so the top edge at depth d lies at y = d * t.
  float t = std::tan(fov * 0.5f * engine::Mathf::Deg2Rad);
  struct Case { Vector3 view, ndc; };
  // The view looks down -z, with near mapped to -1 and far to 1. Depth is not linear in between:
  // at z = -10 the last row expects 100.5 / 99.5 - 100 / 995, about 0.91.
  const Case cases[] = {
      {{0, 0, -n}, {0, 0, -1}},
      {{0, 0, -f}, {0, 0, 1}},
      {{n * t * aspect, n * t, -n}, {1, 1, -1}},     // top-right corner of the near plane
      {{-f * t * aspect, -f * t, -f}, {-1, -1, 1}},  // bottom-left corner of the far plane
      {{0, 10 * t, -10}, {0, 1, (f + n) / (f - n) - 2 * f * n / ((f - n) * 10)}},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near(p.MultiplyPoint(c.view), c.ndc, 1e-4)) << c.view.ToString();
  Vector4 clip = p * Vector4(0, 0, -10, 1);
  EXPECT_FLOAT_EQ(clip.w, 10.f);  // w carries the view depth
}

TEST(Matrix4x4, OrthoMapsTheBoxOntoTheUnitCube) {
  // The arguments run left, right, bottom, top, near, far. The box centre is ((-4 + 12) / 2, (1 +
  // 10) / 2, -(0.1 + 50) / 2) = (4, 5.5, -25.05), which must land on the origin.
  Matrix4x4 o = Matrix4x4::Ortho(-4, 12, 1, 10, 0.1f, 50);
  struct Case { Vector3 view, ndc; };
  const Case cases[] = {
      {{-4, 1, -0.1f}, {-1, -1, -1}},
      {{12, 10, -50}, {1, 1, 1}},
      {{4, 5.5f, -25.05f}, {0, 0, 0}},
      {{12, 1, -0.1f}, {1, -1, -1}},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near(o.MultiplyPoint(c.view), c.ndc, 1e-5)) << c.view.ToString();
}

TEST(Matrix4x4, EqualityAndText) {
  Matrix4x4 a = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 1, 1});
  Matrix4x4 b = a;
  // A nudge of 1e-6 stays within the tolerance of ==, but Equals compares exactly and sees it.
  b.m12 += 1e-6f;
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a.Equals(b));
  b.m12 += 1e-3f;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(Matrix4x4::Translate({1, 2, 3}).ToString(),
            "1.00\t0.00\t0.00\t1.00\n0.00\t1.00\t0.00\t2.00\n0.00\t0.00\t1.00\t3.00\n0.00\t0.00\t0.00\t1.00\n");
}

}  // namespace
