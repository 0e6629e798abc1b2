/*
 * Checks the float vectors and their integer counterparts: equality, normalization, angles,
 * projections, movement, conversions, rounding, hashing and text. Most tests loop over a table of
 * inputs with results worked out by hand, and Vector2 is often checked against Vector3 on the same
 * data. Where a result must be exact the tests use Equals; elsewhere they use Near or an explicit
 * tolerance, because == on float vectors is itself approximate.
 */
#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

#include "engine/core/format.h"
#include "engine/core/math/math_expect.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector2_int.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector3_int.h"
#include "engine/core/math/vector4.h"

namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector2Int;
using engine::Vector3;
using engine::Vector3Int;
using engine::Vector4;
using hearth::test::Near;

TEST(Vector, EqualityUsesA1e5DistanceAndEqualsIsExact) {
  struct Case { Vector3 a, b; bool approx; };
  // The limit applies to the distance between the points, not to each component: 6e-6 on two axes
  // is 8.5e-6 apart and equal, on three axes 1.04e-5 and different. It does not grow with the
  // coordinates, so at 1e4 even one float step, about 0.001, counts as a difference.
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, true},
      {{1, 2, 3}, {1 + 9e-6f, 2, 3}, true},
      {{1, 2, 3}, {1 + 1.1e-5f, 2, 3}, false},
      {{0, 0, 0}, {6e-6f, 6e-6f, 0}, true},   // 8.5e-6 apart
      {{0, 0, 0}, {6e-6f, 6e-6f, 6e-6f}, false},  // 1.04e-5 apart
      {{1e4f, 0, 0}, {1e4f + 0.001f, 0, 0}, false},  // absolute, not relative
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.approx) << hearth::test::Precise(c.a) << " " << hearth::test::Precise(c.b);
    EXPECT_EQ(c.a != c.b, !c.approx);
    EXPECT_EQ(c.a.Equals(c.b), c.a.x == c.b.x && c.a.y == c.b.y && c.a.z == c.b.z);
    EXPECT_EQ(Vector2(c.a.x, c.a.y) == Vector2(c.b.x, c.b.y), Vector2(c.a) == Vector2(c.b));
  }
  // 7e-6 on both axes is 9.9e-6 apart, just inside the limit; 8e-6 gives 1.13e-5, just outside.
  EXPECT_TRUE(Vector2(0, 0) == Vector2(7e-6f, 7e-6f));
  EXPECT_FALSE(Vector2(0, 0) == Vector2(8e-6f, 8e-6f));
  EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4 + 5e-6f));
  EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4 + 2e-5f));
}

TEST(Vector, NormalizeIsZeroSafe) {
  struct Case { Vector3 in, want; };
  // A vector of length 9e-6 becomes zero while one of length 1e-4 still normalizes, so very short
  // input yields a zero vector and not a unit one. Callers cannot assume that the result has
  // length 1.
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, 0, -9}, {0, 0, -1}}, {{1e-4f, 0, 0}, {1, 0, 0}},
      {{9e-6f, 0, 0}, {0, 0, 0}},   {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(Near(c.in.normalized(), c.want, 1e-6)) << hearth::test::Precise(c.in);
    Vector3 v = c.in;
    v.Normalize();
    // The in-place form must match the returning form bit for bit.
    EXPECT_TRUE(v.Equals(c.in.normalized()));
  }
  EXPECT_TRUE(Vector2(1e-6f, 0).normalized().Equals(Vector2::zero));
  EXPECT_TRUE(Vector2(0, -2).normalized().Equals(Vector2::down));
  EXPECT_TRUE(Vector4(0, 0, 0, 1e-6f).normalized().Equals(Vector4::zero));
  EXPECT_NEAR(Vector4(1, 1, 1, 1).normalized().w, 0.5f, 1e-7f);
}

TEST(Vector, CrossFollowsTheLeftHandedBasis) {
  // Going round in the order right, up, forward gives the next axis each time; swapping the
  // operands flips the sign, as the last check shows.
  EXPECT_TRUE(Vector3::Cross(Vector3::right, Vector3::up).Equals(Vector3::forward));
  EXPECT_TRUE(Vector3::Cross(Vector3::up, Vector3::forward).Equals(Vector3::right));
  EXPECT_TRUE(Vector3::Cross(Vector3::forward, Vector3::right).Equals(Vector3::up));
  EXPECT_TRUE(Vector3::Cross(Vector3::up, Vector3::right).Equals(Vector3::back));
  // 4 - 10 + 18 = 12. Being a static_assert, it also requires Dot and the constructor to stay
  // constexpr.
  static_assert(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)) == 12.f);
}

TEST(Vector, AnglesUnsignedAndSigned) {
  struct Case { Vector3 from, to; float angle; };
  // Lengths do not matter, and a zero vector gives 0. The last two rows are 1e-4 radians away from
  // 0 and from 180 degrees, where the cosine rounds to 1 or -1 in float and an arccosine would
  // lose the angle.
  const Case cases[] = {
      {Vector3::right, Vector3::up, 90},      {Vector3::right, Vector3::left, 180}, {Vector3::right, {1, 1, 0}, 45},
      {{2, 0, 0}, {0, 0, 0.001f}, 90},        {Vector3::zero, Vector3::up, 0},      {{1, 2, 3}, {2, 4, 6}, 0},
      {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},  // tiny angles stay accurate
      {{1, 0, 0}, {-1, 1e-4f, 0}, 179.99427f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 2e-5f) << c.from.ToString() << " " << c.to.ToString();
    // The Vector2 arguments on the right widen to z = 0, so both sides measure the same flat
    // angle.
    EXPECT_NEAR(Vector2::Angle(Vector2(c.from), Vector2(c.to)), Vector3::Angle(Vector2(c.from), Vector2(c.to)), 1e-5f);
  }
  // SignedAngle agrees with AngleAxis: turning by a about axis measures a.
  const Vector3 axes[] = {Vector3::up, {1, 2, -0.5f}, Vector3::back};
  for (Vector3 axis : axes)
    for (float a : {-170.f, -90.f, -1.f, 0.f, 30.f, 179.f}) {
      // The start vector must lie in the plane perpendicular to the axis. Any part along the axis
      // would not turn, and the angle measured between from and to would be smaller than a.
      Vector3 from = Vector3::ProjectOnPlane({0.3f, -1, 2}, axis);
      Vector3 to = Quaternion::AngleAxis(a, axis) * from;
      EXPECT_NEAR(Vector3::SignedAngle(from, to, axis), a, 1e-3f) << axis.ToString() << " " << a;
    }
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.f, 1e-5f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.f, 1e-5f);  // counterclockwise positive
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::down), -90.f, 1e-5f);
  // Up points at 90 degrees and (-1, -1) at 225, so the turn is 135 counterclockwise.
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::up, Vector2(-1, -1)), 135.f, 1e-4f);
}

TEST(Vector, ProjectionsAndReflection) {
  struct Case { Vector3 v, n, project, onPlane, reflect; };
  // In each row project and onPlane add up to v, and reflect is v minus twice project. For (2, 0,
  // 0) on the diagonal normal that is (1, 1, 0), (1, -1, 0) and (0, -2, 0). A zero normal projects
  // to zero and leaves v unchanged in the other two.
  const Case cases[] = {
      {{1, 2, 3}, Vector3::up, {0, 2, 0}, {1, 0, 3}, {1, -2, 3}},
      {{1, 2, 3}, {0, 10, 0}, {0, 2, 0}, {1, 0, 3}, {}},  // any normal length for projections
      {{1, -1, 0}, {0.70710678f, 0.70710678f, 0}, {0, 0, 0}, {1, -1, 0}, {1, -1, 0}},
      {{2, 0, 0}, {0.70710678f, 0.70710678f, 0}, {1, 1, 0}, {1, -1, 0}, {0, -2, 0}},
      {{1, 2, 3}, Vector3::zero, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v.ToString() + " n " + c.n.ToString());
    EXPECT_TRUE(Near(Vector3::Project(c.v, c.n), c.project));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(c.v, c.n), c.onPlane));
    // Skips the row whose normal has length 10 and whose reflect entry is left empty. The zero
    // normal passes this test and is checked.
    if (c.n.sqrMagnitude() <= 1.0001f) {  // Reflect takes a unit normal
      EXPECT_TRUE(Near(Vector3::Reflect(c.v, c.n), c.reflect));
    }
  }
  EXPECT_TRUE(Near(Vector2::Reflect({1, -1}, Vector2::up), {1, 1}));
  // Perpendicular is a quarter turn counterclockwise.
  EXPECT_TRUE(Vector2::Perpendicular(Vector2::right).Equals(Vector2::up));
}

TEST(Vector, MoveTowardsClampMagnitudeAndLerp) {
  Vector3 a{1, 1, 1}, b{4, 5, 1};  // 5 apart
  struct Case { float maxDelta; Vector3 want; };
  // The step is a distance, not a fraction: 2.5 of 5 gives the midpoint. A negative step moves
  // away from the target, here by (0.6, 0.8, 0), which gives (0.4, 0.2, 1).
  const Case cases[] = {{0, a}, {2.5f, {2.5f, 3, 1}}, {5, b}, {100, b}, {-1, {0.4f, 0.2f, 1}}};
  for (const auto& c : cases) EXPECT_TRUE(Near(Vector3::MoveTowards(a, b, c.maxDelta), c.want)) << c.maxDelta;
  // Exact equality matters to callers that loop until the position equals the target.
  EXPECT_TRUE(Vector3::MoveTowards(a, b, 100).Equals(b));  // lands exactly
  EXPECT_TRUE(Near(Vector2::MoveTowards({0, 0}, {0, 10}, 3), {0, 3}));
  EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 30, 40}, 5), {0, 3, 4}));
  // A vector already within the limit comes back unchanged, with no rounding from a needless
  // rescale.
  EXPECT_TRUE(Vector3::ClampMagnitude({0, 3, 4}, 5).Equals({0, 3, 4}));
  EXPECT_TRUE(Near(Vector2::ClampMagnitude({6, 8}, 1), {0.6f, 0.8f}));
  EXPECT_TRUE(Near(Vector3::Lerp(a, b, 0.5f), {2.5f, 3, 1}));
  // Lerp clamps t, so 3 ends at b; LerpUnclamped goes on to a + 2 * (3, 4, 0) = (7, 9, 1).
  EXPECT_TRUE(Near(Vector3::Lerp(a, b, 3), b));
  EXPECT_TRUE(Near(Vector3::LerpUnclamped(a, b, 2), {7, 9, 1}));
  EXPECT_TRUE(Vector3::Min({1, 5, -2}, {3, -1, -2}).Equals({1, -1, -2}));
  EXPECT_TRUE(Vector3::Max({1, 5, -2}, {3, -1, -2}).Equals({3, 5, -2}));
  EXPECT_TRUE(Vector3::Scale({1, 2, 3}, {-1, 0, 2}).Equals({-1, 0, 6}));
  EXPECT_FLOAT_EQ(Vector3::Distance(a, b), 5.f);
}

TEST(Vector, SmoothDampConvergesWithoutOvershoot) {
  struct Case { Vector3 from, to; float smoothTime, maxSpeed, dt; Vector3 velocity = {}; };
  const Case cases[] = {
      {{0, 0, 0}, {3, -4, 12}, 0.3f, engine::Mathf::Infinity, 1.f / 60},
      {{10, 10, 10}, {-5, 0, 2}, 0.05f, engine::Mathf::Infinity, 0.25f},  // steps longer than the smoothing
      {{0, 0, 0}, {0, 100, 100}, 1.f, 10.f, 1.f / 60},                     // speed-capped
      {{0, 0, 0}, {1, 2, 0}, 0.3f, engine::Mathf::Infinity, 1.f / 60, {20, 40, 0}},  // arriving fast
  };
  // The same walk for Vector2 and Vector3: monotone approach, never past the target, capped speed.
  auto walk = [](auto from, auto to, auto velocity, const Case& c) {
    using V = decltype(from);
    // velocity was taken by value, so it carries over from step to step but not into the next
    // walk. The ASSERT macros below return from this lambda only, so one failed walk does not stop
    // the others.
    V p = from;
    float lastDistance = V::Distance(p, to);
    // Enough steps for the slowest case: about 141 units at 10 per second need some 14 seconds,
    // and 3000 steps of 1/60 make 50.
    for (int i = 0; i < 3000; ++i) {
      V next = V::SmoothDamp(p, to, velocity, c.smoothTime, c.maxSpeed, c.dt);
      // The dot product turns negative once next has gone past the target along the line of
      // travel.
      ASSERT_GE(V::Dot(to - next, to - from), 0.f) << "overshoot at step " << i;
      float d = V::Distance(next, to);
      ASSERT_LE(d, lastDistance + 1e-6f) << "step " << i;
      // With an infinite maxSpeed the bound is infinite too, so only the capped case is limited
      // here. The factor 1.001 leaves room for rounding.
      ASSERT_LE(V::Distance(next, p), c.maxSpeed * c.dt * 1.001f) << "step " << i;
      p = next;
      lastDistance = d;
    }
    // At rest on the target, within float precision: steps below half an ulp of the coordinates stall.
    float scale = 1.f + to.magnitude();
    // The allowance grows with the target's size: for (0, 100, 100), of length 141, it is about
    // 2.8e-4.
    EXPECT_LE(V::Distance(p, to), 2e-6f * scale);
    EXPECT_LE(velocity.magnitude(), 1e-5f * scale / c.smoothTime);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.ToString() + " -> " + c.to.ToString());
    walk(c.from, c.to, c.velocity, c);
    walk(Vector2(c.from), Vector2(c.to), Vector2(c.velocity), c);
  }
}

TEST(Vector, ConversionsBetweenDimensions) {
  // Written as a copy initialization so that it compiles only while the conversion stays implicit.
  // The added z is 0.
  Vector3 widened = Vector2(1, 2);
  EXPECT_TRUE(widened.Equals({1, 2, 0}));
  EXPECT_TRUE(Vector2(Vector3(1, 2, 3)).Equals({1, 2}));
  // The implicit conversion fills w with 0, which a matrix treats as a direction and does not
  // translate; a point needs the explicit w of 1, as in the check after next.
  Vector4 direction = Vector3(1, 2, 3);
  EXPECT_TRUE(direction.Equals({1, 2, 3, 0}));
  EXPECT_TRUE(Vector4(Vector3(1, 2, 3), 1).Equals({1, 2, 3, 1}));
  EXPECT_TRUE(Vector3(Vector4(1, 2, 3, 4)).Equals({1, 2, 3}));
  EXPECT_TRUE((Vector3(1, 1, 1) + Vector2(1, 2)).Equals({2, 3, 1}));  // mixed arithmetic widens
  Vector2 fromInt = Vector2Int(3, -4);
  EXPECT_TRUE(fromInt.Equals({3, -4}));
  Vector3 fromInt3 = Vector3Int(3, -4, 5);
  EXPECT_TRUE(fromInt3.Equals({3, -4, 5}));
  EXPECT_TRUE(Vector3Int(Vector2Int(1, 2)) == Vector3Int(1, 2, 0));
  EXPECT_TRUE(Vector2Int(Vector3Int(1, 2, 3)) == Vector2Int(1, 2));
  EXPECT_TRUE((Vector2Int(3, 5) * 0.5f).Equals({1.5f, 2.5f}));  // a float factor does not truncate
  // Integer division truncates toward zero, so -7 / 2 is -3, not the -4 that flooring would give.
  EXPECT_TRUE(Vector2Int(7, -7) / 2 == Vector2Int(3, -3));
}

TEST(Vector, IntRoundingHelpers) {
  struct Case { Vector3 in; Vector3Int floor, round, ceil; };
  // Ties round to the even neighbour: 0.5 goes to 0, 1.5 to 2, 2.5 to 2 and -2.5 to -2. Floor and
  // ceil must also respect the sign: -1.2 floors to -2 and ceils to -1.
  const Case cases[] = {
      {{-0.5f, 0.5f, 1.5f}, {-1, 0, 1}, {0, 0, 2}, {0, 1, 2}},
      {{2.5f, -2.5f, -1.2f}, {2, -3, -2}, {2, -2, -1}, {3, -2, -1}},
      {{-0.0001f, 3.9999f, 4}, {-1, 3, 4}, {0, 4, 4}, {0, 4, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Vector3Int::FloorToInt(c.in), c.floor) << c.in.ToString();
    EXPECT_EQ(Vector3Int::RoundToInt(c.in), c.round) << c.in.ToString();
    EXPECT_EQ(Vector3Int::CeilToInt(c.in), c.ceil) << c.in.ToString();
    Vector2 in2(c.in);
    EXPECT_EQ(Vector2Int::FloorToInt(in2), Vector2Int(c.floor));
    EXPECT_EQ(Vector2Int::RoundToInt(in2), Vector2Int(c.round));
    EXPECT_EQ(Vector2Int::CeilToInt(in2), Vector2Int(c.ceil));
  }
  Vector3Int v{5, -9, 2};
  // Works in place and per component: 5 drops to 3, -9 rises to -5, and 2 is already within range.
  v.Clamp({0, -5, 0}, {3, 5, 3});
  EXPECT_EQ(v, Vector3Int(3, -5, 2));
  EXPECT_EQ(Vector2Int(3, 4).sqrMagnitude(), 25);
  EXPECT_FLOAT_EQ(Vector2Int::Distance({1, 1}, {4, 5}), 5.f);
}

TEST(Vector, IntVectorsKeyHashMaps) {
  // Every cell of a block gets its own slot, and the hash tells apart swapped and negated coordinates.
  std::unordered_set<Vector3Int> cells;
  // Kept apart from cells because a set of keys still holds every cell when hashes collide; only a
  // set of the hash values shows a collision.
  std::unordered_set<size_t> hashes;
  for (int x = -8; x < 8; ++x)
    for (int y = -8; y < 8; ++y)
      for (int z = -2; z < 2; ++z) {
        cells.insert({x, y, z});
        hashes.insert(std::hash<Vector3Int>{}({x, y, z}));
      }
  EXPECT_EQ(cells.size(), 16u * 16u * 4u);
  // Demands 1024 different hashes for 1024 cells, so a change to the hash function that causes one
  // collision in this block fails here.
  EXPECT_EQ(hashes.size(), cells.size());
  std::hash<Vector2Int> h2;
  // A hash that merely added or xored the coordinates would give both orders the same value.
  EXPECT_NE(h2({1, 2}), h2({2, 1}));
  EXPECT_NE(h2({0, 1}), h2({0, -1}));
  std::unordered_map<Vector2Int, int> tiles{{{0, 0}, 1}, {{-1, 0}, 2}};
  // at() throws when the key is missing, so this relies on both the hash and the equality matching
  // left with (-1, 0).
  EXPECT_EQ(tiles.at(Vector2Int::left), 2);
}

TEST(Vector, TextForm) {
  struct Case { std::string got, want; };
  // Float vectors print two decimals and integer vectors none. A value that rounds to zero loses
  // its minus sign, so -0.001 prints as 0.00, and 99.999 carries over to 100.00.
  const Case cases[] = {
      {Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)"},
      // The exact binary values, correctly rounded: 0.125 is a tie (to even), -2.675f and 0.005f lie below.
      {Vector2(0.125f, -2.675f).ToString(), "(0.12, -2.67)"},
      {Vector3(-0.001f, 0, -0.f).ToString(), "(0.00, 0.00, 0.00)"},
      {Vector4(1e6f, 0.005f, 0.0051f, 99.999f).ToString(), "(1000000.00, 0.00, 0.01, 100.00)"},
      {Vector2Int(3, -4).ToString(), "(3, -4)"},
      {Vector3Int(0, 7, -1).ToString(), "(0, 7, -1)"},
      {engine::Format("at {0} cell {1}", Vector3(0.5f, 0, 0), Vector2Int(2, 3)), "at (0.50, 0.00, 0.00) cell (2, 3)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
