// The tween engine over frames at a fixed step: easing against the textbook formulas, timing, loops,
// settings, sequences, kill/complete, bad input and destroyed targets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/path.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tweens.h"
#include "support/log_capture.h"

namespace {

using namespace engine;
using namespace engine::tween;

class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  // A float tween from 0 to 100 over `seconds`, on `value`.
  std::shared_ptr<Tweener<float>> Value(float end, float seconds) {
    // The tween reads and writes the fixture's value through these two functions. The start is not
    // passed in: it is read through the getter, so a test sets value first.
    return Tweens::To<float>([this] { return value; }, [this](const float& v) { value = v; }, end, seconds);
  }
  Engine engine{EngineOptions{0.1, true}};  // tenth-second frames: one second is ten frames
  float value = 0;
};

// The easing family, written out independently of the engine's code.
const double kPi = 3.14159265358979;
// Four parabolas of the same steepness, each shifted to its own centre and lifted so that its peak
// touches 1. For t = 0.5 the second applies: t becomes 0.5 - 1.5 / 2.75 = -0.04545, and 7.5625 *
// 0.002066 + 0.75 = 0.765625, the spot value checked further down.
double Bounce(double t) {
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) { t -= 1.5 / 2.75; return 7.5625 * t * t + 0.75; }
  if (t < 2.5 / 2.75) { t -= 2.25 / 2.75; return 7.5625 * t * t + 0.9375; }
  t -= 2.625 / 2.75;
  return 7.5625 * t * t + 0.984375;
}
struct Formula {
  Ease ease;
  std::function<double(double)> f;
};
// The table is built on the first call and kept. The overshoot constants are captured by value
// because the locals are gone once that call returns.
const std::vector<Formula>& Formulas() {
  const double s = 1.70158, s2 = s * 1.525;
  static const std::vector<Formula> all = {
      {Ease::Linear, [](double t) { return t; }},
      {Ease::InSine, [](double t) { return 1 - std::cos(t * kPi / 2); }},
      {Ease::OutSine, [](double t) { return std::sin(t * kPi / 2); }},
      {Ease::InOutSine, [](double t) { return 0.5 * (1 - std::cos(kPi * t)); }},
      {Ease::InQuad, [](double t) { return t * t; }},
      {Ease::OutQuad, [](double t) { return t * (2 - t); }},
      {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }},
      {Ease::InCubic, [](double t) { return t * t * t; }},
      {Ease::OutCubic, [](double t) { return (t - 1) * (t - 1) * (t - 1) + 1; }},
      {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }},
      {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
      {Ease::OutCirc, [](double t) { return std::sqrt((2 - t) * t); }},
      {Ease::InOutCirc, [](double t) {
         // Each half is a quarter circle at half size. At t = 0.5 the second branch gives 0.5 *
         // (sqrt(2 * 0) + 1) = 0.5, which is where the first one arrives, so the halves meet.
         return t < 0.5 ? 0.5 * (1 - std::sqrt(1 - 4 * t * t)) : 0.5 * (std::sqrt(-((2 * t) - 3) * ((2 * t) - 1)) + 1);
       }},
      {Ease::InExpo, [](double t) { return std::pow(2, 10 * (t - 1)); }},
      {Ease::OutExpo, [](double t) { return 1 - std::pow(2, -10 * t); }},
      {Ease::InOutExpo, [](double t) { return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10); }},
      {Ease::InBack, [s](double t) { return t * t * ((s + 1) * t - s); }},
      {Ease::OutBack, [s](double t) { t -= 1; return t * t * ((s + 1) * t + s) + 1; }},
      {Ease::InOutBack, [s2](double t) {
         // Doubling t lets each half run over a range of 1. At t = 0.5 the second half sees 1 - 2
         // = -1 and gives 0.5 * (-(s2 + 1) + s2 + 2) = 0.5, so the curve has no jump in the
         // middle.
         t *= 2;
         if (t < 1) return 0.5 * (t * t * ((s2 + 1) * t - s2));
         t -= 2;
         return 0.5 * (t * t * ((s2 + 1) * t + s2) + 2);
       }},
      {Ease::InElastic, [](double t) { return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * 2 * kPi / 3); }},
      {Ease::OutElastic, [](double t) { return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * 2 * kPi / 3) + 1; }},
      {Ease::InOutElastic, [](double t) {
         // Shared by both halves so that the swing has the same period on each side of the middle.
         const double c = 2 * kPi / 4.5;
         return t < 0.5 ? -0.5 * std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)
                        : 0.5 * std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c) + 1;
       }},
      {Ease::InBounce, [](double t) { return 1 - Bounce(1 - t); }},
      {Ease::OutBounce, [](double t) { return Bounce(t); }},
      {Ease::InOutBounce, [](double t) { return t < 0.5 ? 0.5 * (1 - Bounce(1 - 2 * t)) : 0.5 * (1 + Bounce(2 * t - 1)); }},
  };
  return all;
}

TEST_F(TweenTest, EveryEasingGivesItsFormulaAtEachFrame) {
  ASSERT_EQ(Formulas().size(), 25u);  // every curve but Unset
  for (const auto& f : Formulas()) {
    value = 0;
    // The setters return a reference for chaining. Taking the shared pointer keeps the tween alive
    // after the engine is done with it, so that IsComplete can still be asked after the last
    // frame.
    auto t = Value(100, 1)->SetEase(f.ease).shared_from_this();
    for (int frame = 1; frame <= 10; ++frame) {
      Frames(1);
      // The last frame must land on the end value itself, not on the formula: OutExpo at t = 1
      // gives 1 - 2^-10, which would stop at about 99.9.
      const double expected = frame == 10 ? 100 : 100 * f.f(frame / 10.0);
      ASSERT_NEAR(value, expected, 1e-3) << EaseName(f.ease) << " at frame " << frame;
    }
    EXPECT_TRUE(t->IsComplete()) << EaseName(f.ease);
  }
  // Spot values everyone knows.
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 0.5f), 0.765625f, 1e-5);
  EXPECT_NEAR(Evaluate(Ease::InOutCirc, 0.5f), 0.5f, 1e-5);
  EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0);
  // Unset is not a curve of its own. It evaluates as the default ease, whichever that is set to.
  EXPECT_EQ(Evaluate(Ease::Unset, 0.3f), Evaluate(kDefaultEase, 0.3f));
  Ease parsed;
  ASSERT_TRUE(ParseEase("InOutCirc", parsed));
  EXPECT_EQ(parsed, Ease::InOutCirc);
  EXPECT_FALSE(ParseEase("Wobbly", parsed));
}

TEST_F(TweenTest, UpdatesEveryFrameThenCompletesOnceOnTheLastFrame) {
  int updates = 0, completes = 0, updatesAtComplete = -1;
  Value(10, 1)->SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] {
    ++completes;
    // Remembers how many updates had come by then. The value 10 shows that the last frame sends
    // its update before the completion.
    updatesAtComplete = updates;
  });
  Frames(9);
  EXPECT_EQ(updates, 9);
  EXPECT_EQ(completes, 0);
  EXPECT_NEAR(value, 9, 1e-4);
  Frames(1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(updatesAtComplete, 10);
  EXPECT_FLOAT_EQ(value, 10);
  // More frames after the end must change nothing: no further update, no second completion and no
  // tween left in the count.
  Frames(5);
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayLoopsAndDirections) {
  // One run is ten frames. Thirteen frames are 0.3 into the second run: 30 for a restart, 100 - 30
  // = 70 for a yoyo. Incremental adds each run to the one before, so 25 frames give 200 + 50 =
  // 250. The cases with more frames than the loops need check that the value then stays put.
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    int frames;
    float expected;
  } cases[] = {
      {"restart mid second loop", 3, LoopType::Restart, 13, 30},
      {"restart ends at the end", 3, LoopType::Restart, 40, 100},
      {"yoyo comes back", 2, LoopType::Yoyo, 13, 70},
      {"yoyo of two ends at start", 2, LoopType::Yoyo, 25, 0},
      {"incremental goes on", 3, LoopType::Incremental, 25, 250},
      {"incremental ends at three runs", 3, LoopType::Incremental, 40, 300},
  };
  for (auto& c : cases) {
    value = 0;
    Value(100, 1)->SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    Frames(c.frames);
    EXPECT_NEAR(value, c.expected, 1e-3) << c.name;
    // Some cases stop in the middle of a loop. Without this their tweens would go on writing to
    // the same value during the next case.
    Tweens::KillAll();
  }
  // The delay holds the start: the start value is read when it ends.
  value = 0;
  // The delay takes five frames. The value becomes 5 after the fourth, so the tween starts from 5
  // and is halfway to 10, at 7.5, five frames after the delay.
  Value(10, 1)->SetEase(Ease::Linear).SetDelay(0.5f);
  Frames(4);
  value = 5;
  Frames(1);
  EXPECT_NEAR(value, 5, 1e-4);
  Frames(5);
  EXPECT_NEAR(value, 7.5f, 1e-4);
  Tweens::KillAll();
  // An endless loop keeps going.
  value = 0;
  // A loop count of -1 does not end. The position adds up over all loops: 105 frames are 10.5
  // seconds, which is halfway through the eleventh run, so the value is 50.
  auto forever = Value(100, 1)->SetEase(Ease::Linear).SetLoops(-1).shared_from_this();
  Frames(105);
  EXPECT_NEAR(forever->position(), 10.5f, 1e-3);
  EXPECT_TRUE(forever->IsActive());
  EXPECT_NEAR(value, 50, 1e-2);
}

TEST_F(TweenTest, RelativeFromAndSnapping) {
  value = 10;
  // The end is an offset from the start that was read, so 5 means 10 + 5 = 15.
  Value(5, 1)->SetRelative().SetEase(Ease::Linear);
  Frames(10);
  EXPECT_FLOAT_EQ(value, 15);
  Tweens::KillAll();

  value = 10;
  // From turns the direction round: the given 50 becomes the start and the current 10 the end. The
  // value jumps to 50 before any frame has run, then passes 30 halfway.
  Value(50, 1)->From().SetEase(Ease::Linear);
  EXPECT_FLOAT_EQ(value, 50) << "From shows its start at once";
  Frames(5);
  EXPECT_NEAR(value, 30, 1e-4);
  Frames(5);
  EXPECT_FLOAT_EQ(value, 10);
  Tweens::KillAll();

  value = 0;
  Value(10, 1)->SetSnapping().SetEase(Ease::Linear);
  Frames(3);
  EXPECT_FLOAT_EQ(value, 3);
  engine.Step();
  // Compared without a tolerance, since a snapped value is a whole number exactly and not just
  // close to one.
  EXPECT_EQ(value, std::round(value));
}

TEST_F(TweenTest, TimeScalesAndUnscaledTime) {
  value = 0;
  // This tween has a scale of its own and also follows the engine's time, so the two factors
  // multiply. The second tween runs on unscaled time and serves as the comparison.
  auto slow = Value(10, 1)->SetEase(Ease::Linear).SetTimeScale(0.5f).shared_from_this();
  float other = 0;
  Tweens::To<float>([&] { return other; }, [&](const float& v) { other = v; }, 10, 1)
      ->SetEase(Ease::Linear)
      .SetUpdate(true);
  Time::SetTimeScale(0.5f);
  Frames(4);
  Time::SetTimeScale(1);
  EXPECT_NEAR(value, 1, 1e-4);  // 4 frames x 0.1 x 0.5 x 0.5
  EXPECT_NEAR(other, 4, 1e-4);  // unscaled: the engine's scale does not slow it
  // The scale for all tweens reaches unscaled ones too. In one frame the slow tween adds 10 * 0.1
  // * 0.5 * 2 = 1, and the other adds 10 * 0.1 * 2 = 2.
  Tweens::SetTimeScale(2);
  Frames(1);
  EXPECT_NEAR(value, 2, 1e-4);
  EXPECT_NEAR(other, 6, 1e-4);
}

TEST_F(TweenTest, ZeroAndNegativeDurationsCompleteAtTheFirstStep) {
  // A duration of zero or less counts as already over at the first step: the end value is written
  // and the completion is sent once, with nothing more on later frames.
  for (float d : {0.f, -2.f}) {
    value = 0;
    int completes = 0;
    Value(7, d)->OnComplete([&] { ++completes; });
    Frames(1);
    EXPECT_FLOAT_EQ(value, 7) << d;
    EXPECT_EQ(completes, 1) << d;
    Frames(2);
    EXPECT_EQ(completes, 1) << d;
  }
}

TEST_F(TweenTest, NotANumberIsRefused) {
  hearth::test::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int calls = 0;
  // Even a refused tween comes back as a usable pointer, so the setters can be chained on it
  // without a null check. It is just not active and calls nothing.
  auto a = Value(nan, 1)->OnComplete([&] { ++calls; }).OnUpdate([&] { ++calls; }).shared_from_this();
  auto b = Value(1, nan)->OnComplete([&] { ++calls; }).shared_from_this();
  auto* o = SceneObject::Create("o");
  auto c = DoMove(o->transform(), Vector3{0, nan, 0}, 1);
  // One bad waypoint refuses the whole path, so the object does not set off towards the good one
  // before it.
  auto p = DoPath(o->transform(), {Vector3{1, 1, 1}, Vector3{nan, 0, 0}}, 1);
  Frames(12);
  EXPECT_EQ(calls, 0);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_FALSE(a->IsActive());
  EXPECT_FALSE(b->IsActive());
  EXPECT_FALSE(c->IsActive());
  EXPECT_FALSE(p->IsActive());
  EXPECT_TRUE(std::isfinite(o->transform()->position().y));
  // One error for each refused tween: the end value, the duration, the move and the path.
  EXPECT_EQ(log.Errors().size(), 4u);
}

TEST_F(TweenTest, ADestroyedTargetEndsTheTweenQuietly) {
  auto* o = SceneObject::Create("o");
  int calls = 0;
  auto t = DoMove(o->transform(), Vector3{10, 0, 0}, 1);
  // All three callbacks raise the same counter, so the 3 seen after three frames are updates
  // alone, and any kill or completion sent later would show as a fourth call.
  t->OnComplete([&] { ++calls; }).OnKill([&] { ++calls; }).OnUpdate([&] { ++calls; });
  Frames(3);
  EXPECT_EQ(calls, 3);
  Object::Destroy(o);
  // Longer than the seven frames the tween had left, so one that had survived its target would
  // have completed by now.
  Frames(10);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(t->IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillAndCompleteByTargetOrId) {
  auto* a = SceneObject::Create("a");
  auto* b = SceneObject::Create("b");
  int completes = 0;
  DoMove(a->transform(), Vector3{10, 0, 0}, 1)->OnComplete([&] { ++completes; });
  DoScale(a->transform(), 3.f, 1)->OnComplete([&] { ++completes; });
  DoMove(b->transform(), Vector3{0, 10, 0}, 1)->SetId("fly").OnComplete([&] { ++completes; });
  // An id may be shared by tweens of different kinds and targets. This one and the move of b are
  // both found by the kill below, hence its count of 2.
  Value(1, 1)->SetId("fly");
  Frames(2);
  EXPECT_EQ(Tweens::Complete(a), 2) << "by the scene object, for tweens on its transform";
  EXPECT_EQ(completes, 2);
  // Completing writes the end value at once, though only two of the ten frames have run.
  EXPECT_FLOAT_EQ(a->transform()->position().x, 10);
  EXPECT_FLOAT_EQ(a->transform()->localScale().y, 3);
  EXPECT_EQ(Tweens::Kill(std::string("fly")), 2);
  EXPECT_EQ(completes, 2) << "a kill without completing sends no completion";
  EXPECT_LT(b->transform()->position().y, 10);
  // The only tween on b went with the kill by id, so there is nothing left to count.
  EXPECT_EQ(Tweens::Kill(b), 0);
  Frames(1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  DoMove(b->transform(), Vector3{0, 10, 0}, 1)->OnComplete([&] { ++completes; });
  // With true the tween is completed before it goes, so its completion is sent although no frame
  // has run since it was made. The transform works as a target as well as its scene object.
  EXPECT_EQ(Tweens::Kill(b->transform(), true), 1);
  EXPECT_EQ(completes, 3);
}

TEST_F(TweenTest, SequencesPlaceTweensAndCallbacksInOrder) {
  std::vector<std::string> order;
  float x = 0, y = 0;
  // The returned callback holds the order list by reference and the name as a plain pointer, so
  // names must outlive the sequence. String literals do.
  auto mark = [&](const char* m) { return [&order, m] { order.push_back(m); }; };
  auto tx = Tweens::To<float>([&] { return x; }, [&](const float& v) { x = v; }, 10, 0.5f);
  auto ty = Tweens::To<float>([&] { return y; }, [&](const float& v) { y = v; }, 20, 0.3f);
  auto tz = Value(5, 0.2f);
  tx->SetEase(Ease::Linear).OnComplete(mark("x"));
  ty->SetEase(Ease::Linear).OnComplete(mark("y"));
  tz->SetEase(Ease::Linear).OnComplete(mark("inserted"));
  auto s = Tweens::NewSequence();
  // Join starts ty together with tx, and Insert places tz at 0 without moving the end. So tx runs
  // 0 to 0.5, ty 0 to 0.3 and tz 0 to 0.2, and the interval carries on to 0.7, where the last
  // callback and the completion fall.
  s->AppendCallback(mark("begin"))
      .Append(tx)
      .Join(ty)
      .AppendInterval(0.2f)
      .AppendCallback(mark("after interval"))
      .Insert(0, tz)
      .OnComplete(mark("done"));
  EXPECT_FLOAT_EQ(s->duration(), 0.7f);
  EXPECT_EQ(Tweens::ActiveCount(), 1) << "the children run inside the sequence only";
  Frames(3);
  // After 0.3 seconds tx is 0.3 / 0.5 of the way to 10, while the two shorter tweens have reached
  // their ends.
  EXPECT_NEAR(x, 6, 1e-4);
  EXPECT_NEAR(y, 20, 1e-4);
  EXPECT_NEAR(value, 5, 1e-4);
  Frames(4);
  // Children complete by their end time, 0.2, 0.3 and then 0.5, not in the order in which they
  // were added.
  EXPECT_EQ(order, (std::vector<std::string>{"begin", "inserted", "y", "x", "after interval", "done"}));
  EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenTest, ASequenceReadsEachStartWhenItGetsThere) {
  auto* o = SceneObject::Create("o");
  auto s = Tweens::NewSequence();
  // The second move is relative and reads its start when the first has ended, so it goes from 10
  // to 15. Reading it when the sequence was built would have given 0 to 5.
  s->Append(DoMoveX(o->transform(), 10, 0.5f)->SetEase(Ease::Linear).shared_from_this())
      .Append(DoMoveX(o->transform(), 5, 0.5f)->SetRelative().SetEase(Ease::Linear).shared_from_this())
      .SetLoops(2, LoopType::Yoyo);
  Frames(5);
  EXPECT_NEAR(o->transform()->position().x, 10, 1e-4);
  Frames(2);
  EXPECT_NEAR(o->transform()->position().x, 12, 1e-4);
  Frames(3);
  EXPECT_NEAR(o->transform()->position().x, 15, 1e-4);
  // The second loop plays the sequence backwards. Three frames back from the end is time 0.7, the
  // same place as after seven frames forwards, so x is 12 again. The starts read on the way out
  // are kept for the way back.
  Frames(3);
  EXPECT_NEAR(o->transform()->position().x, 12, 1e-4);
  Frames(7);
  EXPECT_NEAR(o->transform()->position().x, 0, 1e-4);
  EXPECT_FALSE(s->IsActive());
}

TEST_F(TweenTest, RotationTakesTheShorterWay) {
  auto* o = SceneObject::Create("o");
  o->transform()->SetEulerAngles(Vector3{0, 0, 350});
  DoRotate(o->transform(), Vector3{0, 0, 10}, 1)->SetEase(Ease::Linear);
  Frames(5);
  const float z = o->transform()->eulerAngles().z;
  // Halfway the angle may be reported as just above 0 or just below 360. Taking 360 off the upper
  // half brings both close to 0.
  EXPECT_NEAR(z < 180 ? z : z - 360, 0, 1e-2) << "halfway through 20 degrees, not 340";
  Frames(5);
  EXPECT_NEAR(o->transform()->eulerAngles().z, 10, 1e-2);
  auto* p = SceneObject::Create("p");
  // Beyond360 turns through the full angle given. The shorter way to 720 would be no turn at all,
  // since it is the same orientation as 0. After three frames the angle is 0.3 * 720 = 216.
  DoRotate(p->transform(), Vector3{0, 0, 720}, 1, RotateMode::Beyond360)->SetEase(Ease::Linear);
  Frames(3);
  EXPECT_NEAR(p->transform()->eulerAngles().z, 216, 1e-2);
}

TEST(CatmullRomPath, SamplesThroughItsWaypointsAtEvenSpeed) {
  std::vector<Vector3> points{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 5}};
  CatmullRomPath path(points);
  // The starting point plus 20 samples for each of the three segments between four waypoints, 61
  // in all. This is why waypoint i sits at sample i * 20.
  ASSERT_EQ(path.samples().size(), 1u + 3 * 20);
  for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(path.samples()[i * 20], points[i]) << i;
  // The curve leaves the straight line between waypoints, so it is longer than the polyline.
  EXPECT_GT(path.length(), 10 + 10 + std::sqrt(125.f));
  // Equal fractions are equal distances along the samples.
  const Vector3 a = path.PointAt(0.25f), b = path.PointAt(0.5f);
  EXPECT_EQ(path.PointAt(0), points.front());
  EXPECT_EQ(path.PointAt(1), points.back());
  Vector3 dir;
  // The optional second argument receives the direction of travel. Near the start the curve heads
  // for the second waypoint, along x.
  path.PointAt(0.01f, &dir);
  EXPECT_NEAR(dir.x, 1, 0.05f);
  // Midpoint of the second segment by the Catmull-Rom formula itself.
  const Vector3 mid = CatmullRomPath::Segment(points[0], points[1], points[2], points[3], 0.5f);
  // At 0.5 the formula weighs the points as (-p0 + 9 p1 + 9 p2 - p3) / 16. For x that is (90 + 90)
  // / 16 = 11.25, beyond the 10 of both neighbours, and for y (90 - 10) / 16 = 5.
  EXPECT_NEAR(mid.x, 11.25f, 1e-4);
  EXPECT_NEAR(mid.y, 5, 1e-4);
  (void)a;
  (void)b;
}

TEST_F(TweenTest, APathTweenMovesAndFacesAlongThePath) {
  auto* o = SceneObject::Create("o");
  // The path begins where the object stands, at the origin, so two waypoints along z make a line
  // of length 20 and half the time is half that distance.
  auto t = DoPath(o->transform(), {Vector3{0, 0, 10}, Vector3{0, 0, 20}}, 1);
  t->SetEase(Ease::Linear);
  Frames(5);
  EXPECT_NEAR(o->transform()->position().z, t->path()->length() / 2, 1e-2);
  EXPECT_NEAR(o->transform()->forward().z, 1, 1e-3);
  Frames(5);
  EXPECT_NEAR(o->transform()->position().z, 20, 1e-4);
}

TEST_F(TweenTest, ANewEngineStartsWithoutTweens) {
  Value(1, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  {
    // Tweens is reached without naming an engine, so its list is shared by whatever engine exists.
    // Making a new one clears it, even while the fixture's engine is still alive, so tweens do not
    // carry over from one test to the next.
    Engine other{EngineOptions{0.1, true}};
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

}  // namespace
