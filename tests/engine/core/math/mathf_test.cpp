/*
 * Checks scalar float helpers: rounding, wrapping, interpolation, approximate comparison and
 * damped motion. Most tests are tables of inputs and expected results, compared exactly for
 * integers and with a tolerance where float rounding matters. The damping test instead runs a
 * simulation, feeding position and velocity from one step into the next and checking rules at
 * every step.
 */
#include "engine/core/math/mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

namespace Mathf = engine::Mathf;

TEST(Mathf, RoundToIntRoundsHalvesToEven) {
  struct Case { float in; int round, floor, ceil; };
  // A half goes to the even neighbour, so 0.5 and 2.5 round down but 1.5 and 3.5 round up. The
  // values just beside a half, such as 2.4999998, catch rounding done by adding 0.5 in float
  // arithmetic. NaN gives 0 in each of the three functions.
  const Case cases[] = {
      {0.5f, 0, 0, 1},     {1.5f, 2, 1, 2},     {2.5f, 2, 2, 3},    {3.5f, 4, 3, 4},
      {-0.5f, 0, -1, 0},   {-1.5f, -2, -2, -1}, {-2.5f, -2, -3, -2}, {2.4999998f, 2, 2, 3},
      {2.5000002f, 3, 2, 3}, {-0.49999997f, 0, -1, 0}, {7.f, 7, 7, 7}, {-7.f, -7, -7, -7},
      {8388609.f, 8388609, 8388609, 8388609},  // above 2^23 every float is an integer
      {1e10f, INT_MAX, INT_MAX, INT_MAX},      // out of range saturates
      {-1e10f, INT_MIN, INT_MIN, INT_MIN},
      {NAN, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
    EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
    EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
  }
  EXPECT_EQ(Mathf::Round(-2.5f), -2.f);
}

TEST(Mathf, WrappingAndAngles) {
  struct Case { float got, want; };
  // Repeat stays in [0, length) for negative input too: -1 in 3 gives 2. PingPong has a period of
  // twice the length: 7 leaves 1 after 6, and 4 folds back to 6 - 4 = 2. DeltaAngle takes the
  // short way, 350 - 10 - 360 = -20, and reports a half turn as +180 from either side. LerpAngle
  // clamps t but does not wrap its result: 350 + 20 × 0.5 = 360.
  const Case cases[] = {
      {Mathf::Repeat(7, 3), 1},          {Mathf::Repeat(-1, 3), 2},          {Mathf::Repeat(-3, 3), 0},
      {Mathf::PingPong(4, 3), 2},        {Mathf::PingPong(7, 3), 1},         {Mathf::PingPong(-1, 3), 1},
      {Mathf::DeltaAngle(10, 350), -20}, {Mathf::DeltaAngle(350, 10), 20},   {Mathf::DeltaAngle(1080, 90), 90},
      {Mathf::DeltaAngle(0, 180), 180},  {Mathf::DeltaAngle(0, -180), 180},  {Mathf::LerpAngle(350, 10, 0.5f), 360},
      {Mathf::LerpAngle(10, 350, 0.25f), 5}, {Mathf::LerpAngle(0, 90, 2), 90},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f);
}

TEST(Mathf, InterpolationAndClamping) {
  struct Case { float got, want; };
  // SmoothStep at 0.25 is 3 × 0.0625 - 2 × 0.015625 = 0.15625, hence 11.5625 between 10 and 20.
  // InverseLerp works on a descending range and gives 0 for an empty one, where a plain division
  // would be 0 / 0. Sign counts zero, negative zero included, as positive.
  const Case cases[] = {
      {Mathf::Lerp(2, 4, 0.25f), 2.5f},     {Mathf::Lerp(2, 4, -1), 2},         {Mathf::Lerp(2, 4, 9), 4},
      {Mathf::LerpUnclamped(2, 4, 2), 6},   {Mathf::InverseLerp(2, 4, 3.5f), 0.75f},
      {Mathf::InverseLerp(2, 4, 10), 1},    {Mathf::InverseLerp(4, 2, 3.5f), 0.25f}, {Mathf::InverseLerp(3, 3, 3), 0},
      {Mathf::SmoothStep(10, 20, 0.5f), 15}, {Mathf::SmoothStep(10, 20, 0.25f), 11.5625f},
      {Mathf::SmoothStep(10, 20, 2), 20},   {Mathf::MoveTowards(1, 5, 1.5f), 2.5f},  {Mathf::MoveTowards(1, 5, 10), 5},
      {Mathf::MoveTowards(5, 1, 1.5f), 3.5f}, {Mathf::Clamp(5.f, 0.f, 1.f), 1},    {Mathf::Clamp01(-3), 0},
      {Mathf::Sign(0), 1},                  {Mathf::Sign(-0.f), 1},             {Mathf::Sign(-1e-30f), -1},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.got, c.want);
  EXPECT_EQ(Mathf::Clamp(12, 0, 10), 10);  // the integer overload keeps ints
  // Also requires the integer Clamp to stay usable in constant expressions.
  static_assert(Mathf::Clamp(-3, 0, 10) == 0);
  EXPECT_NEAR(Mathf::Deg2Rad * 180.f, 3.14159265f, 1e-6f);
  EXPECT_NEAR(Mathf::Rad2Deg * Mathf::PI, 180.f, 1e-4f);
}

TEST(Mathf, Approximately) {
  struct Case { float a, b; bool want; };
  // The tolerance grows with the numbers: a gap of 0.5 passes at a million, while 0.00001 fails at
  // 1. Near zero it shrinks to almost nothing, so even 1e-30 differs from 0.
  const Case cases[] = {
      {1.f, 1.f + 1e-7f, true},  {1.f, 1.00001f, false}, {1e6f, 1e6f + 0.5f, true}, {1e6f, 1e6f + 2.f, false},
      {0.f, Mathf::Epsilon, true}, {0.f, 1e-30f, false},  {-1.f, 1.f, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
  // velocity comes last with a default, so cases that start at rest can leave it out.
  struct Case { float from, to, smoothTime, maxSpeed, dt, velocity = 0; };
  const Case cases[] = {
      {0, 10, 0.3f, Mathf::Infinity, 1.f / 60},
      {5, -3, 1.f, Mathf::Infinity, 1.f / 30},
      {0, 10, 0.05f, Mathf::Infinity, 0.5f},  // steps far longer than the smoothing time
      {0, 100, 0.5f, 20.f, 1.f / 60},         // speed-capped
      {0, 1, 0.3f, Mathf::Infinity, 1.f / 60, 30},  // arriving fast
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " dt " << c.dt);
    float x = c.from, velocity = c.velocity;
    // Multiplying by the direction lets the same two checks serve rising and falling cases.
    float dir = c.to > c.from ? 1.f : -1.f;
    for (int i = 0; i < 2000; ++i) {
      // velocity is passed by reference and updated, so it must be kept between steps; resetting
      // it would restart the motion each time.
      float next = Mathf::SmoothDamp(x, c.to, velocity, c.smoothTime, c.maxSpeed, c.dt);
      ASSERT_GE((next - x) * dir, 0.f) << "step " << i;       // never turns back
      ASSERT_GE((c.to - next) * dir, 0.f) << "step " << i;    // never passes the target
      // The factor 1.001 leaves room for float rounding. With an infinite maxSpeed the bound is
      // infinite as well, so this only bites in the capped case.
      ASSERT_LE(std::fabs(next - x), c.maxSpeed * c.dt * 1.001f);
      x = next;
    }
    EXPECT_NEAR(x, c.to, 1e-4f);
  }
  float velocity = 3;
  // With a time step of 0, a velocity computed as distance over time would be 0 / 0; the call must
  // still return the target and clear the old velocity of 3.
  EXPECT_EQ(Mathf::SmoothDamp(2, 2, velocity, 0.3f, Mathf::Infinity, 0), 2.f);  // at rest, no time
  EXPECT_EQ(velocity, 0.f);
}

}  // namespace
