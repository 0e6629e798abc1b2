/*
 * Checks Quaternion as a rotation: how it turns vectors, converts to and from Euler angles and
 * axis-angle form, composes, looks along a direction and interpolates. A quaternion and its
 * negation describe the same rotation, so results are mostly compared through SameRotation or by
 * the vectors they produce, not component by component. Much of the input sits where such formulas
 * lose precision or have no unique answer: gimbal lock, parallel or opposite directions, zero
 * vectors and tiny angles. Angles are in degrees throughout.
 */
#include "engine/core/math/quaternion.h"

#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/core/math/math_expect.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using hearth::test::AngleGap;
using hearth::test::Near;
using hearth::test::SameRotation;

TEST(Quaternion, RotatesBasisVectorsLeftHandedZXY) {
  struct Case { Quaternion q; Vector3 v, want; };
  // Euler(0, 90, 90) shows how a row pins the order: the roll takes right to up, and the yaw
  // leaves up alone. With the yaw first, right would go to back and stay there. The AngleAxis rows
  // also pass axes that are not unit length, and a zero axis, which gives no rotation.
  const Case cases[] = {
      {Quaternion::Euler(0, 90, 0), Vector3::forward, Vector3::right},  // yaw right
      {Quaternion::Euler(0, 90, 0), Vector3::right, Vector3::back},
      {Quaternion::Euler(90, 0, 0), Vector3::forward, Vector3::down},   // pitch down
      {Quaternion::Euler(90, 0, 0), Vector3::up, Vector3::forward},
      {Quaternion::Euler(0, 0, 90), Vector3::right, Vector3::up},       // roll
      {Quaternion::Euler(0, 0, 90), Vector3::up, Vector3::left},
      {Quaternion::Euler(0, -90, 0), Vector3::forward, Vector3::left},
      // The order: z before x before y. Each case gives another answer under any other order.
      {Quaternion::Euler(0, 90, 90), Vector3::right, Vector3::up},
      {Quaternion::Euler(90, 90, 0), Vector3::forward, Vector3::down},
      {Quaternion::Euler(90, 0, 90), Vector3::right, Vector3::forward},
      {Quaternion::AngleAxis(180, Vector3::up), Vector3::forward, Vector3::back},
      {Quaternion::AngleAxis(120, Vector3(1, 1, 1)), Vector3::right, Vector3::up},
      {Quaternion::AngleAxis(45, Vector3(0, 5, 0)), Vector3::forward, Vector3(0.70710678f, 0, 0.70710678f)},
      {Quaternion::AngleAxis(90, Vector3::zero), Vector3::forward, Vector3::forward},
  };
  for (const auto& c : cases) EXPECT_TRUE(Near(c.q * c.v, c.want)) << c.q.ToString() << " * " << c.v.ToString();
}

TEST(Quaternion, EulerAnglesRoundTrip) {
  // tol: near the poles y and z are known only to float precision / cos(x), whatever the method.
  struct Case { Vector3 in, want; double tol = 2e-3; };
  // Results are reported within [0, 360), so -45 becomes 315 and -400 becomes 320. An x past 90 is
  // replaced by 180 - x with 180 added to y and z: (100, 0, 0) comes back as (80, 180, 180). At x
  // = 89.99 the cosine is about 1.7e-4, so a float error of 6e-8 grows to about 0.02 degrees,
  // hence the wider tolerance of 0.03 on those rows.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-45, 135, -60}, {315, 135, 300}},
      {{80, -170, 10}, {80, 190, 10}},
      {{30, 400, -400}, {30, 40, 320}},
      {{0, 360, 0}, {0, 0, 0}},
      {{0, 180, 0}, {0, 180, 0}},
      {{180, 0, 0}, {0, 180, 180}},         // x outside [-90, 90] is folded back
      {{100, 0, 0}, {80, 180, 180}},
      {{-100, 10, 20}, {280, 190, 200}},
      {{89.9f, 30, 40}, {89.9f, 30, 40}},   // close to the poles
      {{-89.9f, 30, 40}, {270.1f, 30, 40}},
      {{89.99f, 200, 300}, {89.99f, 200, 300}, 0.03},
      {{-89.99f, 300, 20}, {270.01f, 300, 20}, 0.03},
      {{90, 30, 10}, {90, 20, 0}},          // at +90 only y - z is defined; z becomes 0
      {{-90, 30, 10}, {270, 40, 0}},        // at -90 only y + z is
      {{90, 0, 45}, {90, 315, 0}},
      {{270, 0, 90}, {270, 90, 0}},
      // Within float noise of a pole the y/z split is noise too, so it is treated as the pole.
      {{89.99999f, 30, 10}, {89.99999f, 20, 0}},
      {{90.00001f, 30, 250}, {89.99999f, 140, 0}},
      {{-89.99999f, 181, 250}, {270, 71, 0}},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::Euler(c.in);
    Vector3 e = q.eulerAngles();
    SCOPED_TRACE(hearth::test::Precise(c.in) + " -> " + hearth::test::Precise(e));
    // The upper bound is strict: an angle that rounds up to 360 must be reported as 0.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.f);
      EXPECT_LT(e[i], 360.f);
      EXPECT_LT(AngleGap(e[i], c.want[i]), c.tol);
    }
    // Separate from the per-angle check: whatever split of y and z was chosen, the angles must
    // rebuild the same orientation.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q, 1e-4));
  }
}

TEST(Quaternion, EulerAnglesRecoverTheRotationArbitrarilyNearThePoles) {
  // Near gimbal lock y and z individually are ill-defined, but the rotation they give back must not drift.
  const float xs[] = {89.f, 89.999f, 89.99999f, 90.f, -89.f, -89.999f, -89.99999f, -90.f};
  // Runs 96 combinations of angles on both sides of the point where eulerAngles() switches to its
  // pole handling, so a jump at the switch would show up as a changed rotation.
  for (float x : xs)
    for (float y : {0.f, 37.f, 181.f, 300.f})
      for (float z : {0.f, 13.f, 250.f}) {
        Quaternion q = Quaternion::Euler(x, y, z);
        // Compares rotations, not angles, because at a pole different y and z pairs describe the
        // same orientation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 1e-4)) << x << " " << y << " " << z;
      }
}

TEST(Quaternion, CompositionAppliesRightOperandFirst) {
  // The two orders give different answers. With yaw * pitch, the pitch takes forward to down and
  // the yaw leaves it there; with pitch * yaw, the yaw takes forward to right, which lies on the
  // pitch axis and stays.
  Quaternion yaw = Quaternion::Euler(0, 90, 0), pitch = Quaternion::Euler(90, 0, 0);
  EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward, yaw * (pitch * Vector3::forward)));
  EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward, Vector3::down));
  EXPECT_TRUE(Near((pitch * yaw) * Vector3::forward, Vector3::right));
  Quaternion q = Quaternion::Euler(12, -70, 33);
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), Vector3(1, 2, 3), 1e-5));
  EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity));
}

TEST(Quaternion, LookRotationKnownResults) {
  struct Case { Vector3 forward, up; Quaternion want; };
  // Neither vector has to be unit length. The row with (0, -3, 0.0001) is steep but not parallel
  // to up: it is about 0.002 degrees short of straight down, so up must still decide the heading.
  // When forward is parallel to up, or up is zero, up gives no heading and the shortest turn from
  // +Z is used. A zero forward gives identity.
  const Case cases[] = {
      {Vector3::forward, Vector3::up, Quaternion::identity},
      {Vector3::right, Vector3::up, Quaternion::Euler(0, 90, 0)},
      {Vector3::back, Vector3::up, Quaternion::Euler(0, 180, 0)},
      {Vector3(1, 0, 1), Vector3::up, Quaternion::Euler(0, 45, 0)},
      {Vector3(0, 1, 1), Vector3::up, Quaternion::Euler(-45, 0, 0)},
      {Vector3(0, -3, 0.0001f) * 100.f, Vector3::up, Quaternion::Euler(89.998f, 0, 0)},
      {Vector3::forward, Vector3::right, Quaternion::Euler(0, 0, -90)},
      {Vector3::forward, Vector3(0, 7, 7), Quaternion::identity},      // up need not be perpendicular
      {Vector3::down, Vector3::up, Quaternion::Euler(90, 0, 0)},       // parallel: shortest turn of +Z
      {Vector3::up, Vector3::up, Quaternion::Euler(-90, 0, 0)},
      {Vector3::left, Vector3::zero, Quaternion::Euler(0, -90, 0)},
      {Vector3::zero, Vector3::up, Quaternion::identity},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(c.forward, c.up), c.want))
        << c.forward.ToString() << " up " << c.up.ToString();
  }
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
}

TEST(Quaternion, LookRotationPointsForwardAndKeepsUpInPlane) {
  // No forward here is parallel to any of the ups. The last check needs this, since for a parallel
  // pair the resulting up would be perpendicular to the given one and the dot product would be 0.
  // The closest pair is (0.001, 0, -1) with (0, 0, -2), which still gives about 0.002.
  const Vector3 forwards[] = {{1, 2, 3}, {-4, 0.5f, -1}, {0, -1, 0.2f}, {0.001f, 0, -1}};
  const Vector3 ups[] = {{0, 1, 0}, {1, 1, 0}, {0, 0, -2}};
  for (Vector3 f : forwards)
    for (Vector3 up : ups) {
      Quaternion q = Quaternion::LookRotation(f, up);
      SCOPED_TRACE(f.ToString() + " up " + up.ToString());
      EXPECT_TRUE(Near(q * Vector3::forward, f.normalized()));
      EXPECT_NEAR(Vector3::Dot(q * Vector3::right, up), 0.f, 1e-5f);  // right is perpendicular to up
      EXPECT_GT(Vector3::Dot(q * Vector3::up, up), 0.f);               // and the result's up leans toward it
    }
}

TEST(Quaternion, FromToRotationTurnsTheShortestWay) {
  struct Case { Vector3 from, to; };
  // Covers an ordinary turn, equal directions of different length, almost equal ones, almost
  // opposite ones and exactly opposite ones. The almost equal and almost opposite pairs are where
  // the cross product nearly vanishes and gives a poor axis if used carelessly.
  const Case cases[] = {
      {Vector3::forward, Vector3::right}, {Vector3(1, 2, 3), Vector3(-3, 0.5f, 2)}, {Vector3::up, Vector3(0, 5, 0)},
      {Vector3(2, 0, 0), Vector3(1, 1e-4f, 0)}, {Vector3(0, 0, 1), Vector3(1e-4f, 0, -1)}, {Vector3(1, 1, 1), Vector3(-1, -1, -1)},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    SCOPED_TRACE(c.from.ToString() + " -> " + c.to.ToString());
    EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized()));
    // Landing on the target is not enough, since an extra twist about it would land there too.
    // Such a twist makes the total angle larger than the angle between the two vectors, so this
    // check catches it.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-3f);
  }
  // Opposite directions: half a turn about the basis axis least aligned with from, crossed with it.
  EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward, Vector3::back), Quaternion::AngleAxis(180, Vector3::right)));
  // For up, the right and forward axes are equally unaligned. The expected half turn about right
  // comes from crossing with forward; crossing with right would give a turn about forward instead.
  // The sign of the axis does not matter for half a turn.
  EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::up, Vector3::down), Quaternion::AngleAxis(180, Vector3::right)));
  EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::right, Vector3::left), Quaternion::AngleAxis(180, Vector3::up)));
  // A zero vector has no direction to turn from, so the result is identity.
  EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity));
}

TEST(Quaternion, SlerpEndpointsMidpointAndConstantSpeed) {
  Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 150, 5);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a, 1e-4));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b, 1e-4));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1), a, 1e-4));  // clamped
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 3), b, 1e-4));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity, Quaternion::Euler(0, 90, 0), 0.5f),
                           Quaternion::Euler(0, 45, 0)));
  // Without clamping, t = 2 carries the 90 degree turn on to 180.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(Quaternion::identity, Quaternion::Euler(0, 90, 0), 2),
                           Quaternion::Euler(0, 180, 0)));
  // The shorter arc even when b is given with the opposite sign.
  Quaternion y90 = Quaternion::Euler(0, 90, 0), negY90(-y90.x, -y90.y, -y90.z, -y90.w);
  // Taken literally, negY90 is a turn of 90 - 360 = -270 degrees, whose midpoint would be -135.
  // The sign has to be flipped first to reach 45.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity, negY90, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::identity, negY90, 0.5f), Quaternion::Euler(0, 45, 0)));
  double total = hearth::test::RotationGap(a, b);
  for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
    // Constant speed means that the angle covered grows in step with t: at t = 0.25 a quarter of
    // the total has been turned.
    EXPECT_NEAR(hearth::test::RotationGap(a, Quaternion::Slerp(a, b, t)), t * total, 1e-3) << t;
    // Lerp shares the endpoints and the path, not the speed.
    EXPECT_NEAR(hearth::test::RotationGap(a, Quaternion::Lerp(a, b, t)) +
                    hearth::test::RotationGap(Quaternion::Lerp(a, b, t), b), total, 1e-3) << t;
  }
  // Nearly equal rotations must not blow up.
  Quaternion c = Quaternion::AngleAxis(1e-4f, Vector3::up);
  // The usual slerp weights divide by the sine of the angle, which is almost zero here. The tight
  // tolerance of 1e-6 also rules out simply returning one of the endpoints in a coarser way.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity, c, 0.5f), Quaternion::AngleAxis(5e-5f, Vector3::up), 1e-6));
}

TEST(Quaternion, AngleAndRotateTowards) {
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0, 90, 0)), 90.f, 1e-4f);
  // The short way from 170 to -170 crosses 180, so the answer is 20, not 340.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0, 170), Quaternion::Euler(0, 0, -170)), 20.f, 1e-3f);
  // The cosine of half this angle differs from 1 by about 4e-9, less than a float can hold, so an
  // arccosine of the float dot product would return 0.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::AngleAxis(0.01f, Vector3::right)), 0.01f, 1e-5f);
  Quaternion q = Quaternion::Euler(5, 6, 7);
  EXPECT_EQ(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.f);

  Quaternion from = Quaternion::Euler(0, 0, 0), to = Quaternion::Euler(0, 100, 0);
  struct Case { float maxDelta, wantAngleFromStart; };
  // A step longer than the remaining 100 degrees stops at the target, and a step of 0 stays at the
  // start.
  const Case cases[] = {{10, 10}, {99.9f, 99.9f}, {100, 100}, {500, 100}, {0, 0}};
  for (const auto& c : cases) {
    Quaternion r = Quaternion::RotateTowards(from, to, c.maxDelta);
    EXPECT_NEAR(Quaternion::Angle(from, r), c.wantAngleFromStart, 1e-3f) << c.maxDelta;
    // The angle alone would accept a turn about the wrong axis; this also pins the direction.
    EXPECT_TRUE(SameRotation(r, Quaternion::Euler(0, c.wantAngleFromStart, 0))) << c.maxDelta;
  }
}

TEST(Quaternion, AngleAxisRoundTripNormalizeAndEquality) {
  struct Case { float angle; Vector3 axis; };
  // 275 must come back as 275, not as 85 about the opposite axis. The returned axis is unit length
  // whatever length went in.
  const Case cases[] = {{30, {0, 1, 0}}, {275, {1, -2, 0.5f}}, {0.5f, {0, 0, 1}}, {180, {1, 0, 0}}};
  for (const auto& c : cases) {
    float angle;
    Vector3 axis;
    Quaternion::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, c.angle, 1e-3f);
    EXPECT_TRUE(Near(axis, c.axis.normalized()));
  }
  float angle;
  Vector3 axis;
  // Identity has no axis of its own; the rule is angle 0 about right, so callers still get a unit
  // axis.
  Quaternion::identity.ToAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.f);
  EXPECT_TRUE(axis.Equals(Vector3::right));

  // A zero quaternion cannot be scaled to unit length and becomes identity.
  EXPECT_TRUE(Quaternion(0, 0, 0, 0).normalized().Equals(Quaternion::identity));
  // Length 5, so it normalizes to (0, 0.6, 0, 0.8). The angle is 2 * atan(3 / 4), about 73.74
  // degrees about y, as used below.
  Quaternion scaled(0, 3, 0, 4);
  EXPECT_NEAR(Quaternion::Dot(scaled.normalized(), scaled.normalized()), 1.f, 1e-6f);
  EXPECT_TRUE(Near(scaled.normalized() * Vector3::forward, Quaternion::AngleAxis(73.739795f, Vector3::up) * Vector3::forward));

  Quaternion q = Quaternion::Euler(20, 30, 40);
  // Here == compares rotations, so both signs are equal, yet one degree of yaw is enough to tell
  // two apart.
  EXPECT_TRUE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));  // the same rotation
  EXPECT_FALSE(q == Quaternion::Euler(20, 31, 40));
  EXPECT_TRUE(Quaternion().Equals(Quaternion::identity));
  EXPECT_EQ(engine::Format("{0}", Quaternion::identity), "(0.00, 0.00, 0.00, 1.00)");
}

}  // namespace
