// Particle systems over frames at a fixed step: emission by rate and bursts, lifetime, delay, the
// colour gradient, the stop actions, the bound on the count, and the quads handed to a drawable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/anim/gradient.h"
#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "support/log_capture.h"

namespace {

using namespace engine;

// Every test runs on a fixed step of 0.1 s, which makes particle counts and ages exact functions
// of the number of frames.
class ParticleTest : public ::testing::Test {
 protected:
  // With these values one particle comes out per frame, lives ten frames and moves 0.1 a frame.
  // Each call creates a new object and repoints the member at it, so a test that calls this twice
  // must keep its own pointer to the first system.
  ParticleSystem* Make() {
    object = SceneObject::Create("sparkle");
    auto* p = object->AddComponent<ParticleSystem>();
    p->rateOverTime = 10;
    p->startLifetime = 1;
    p->startSpeed = 1;
    return p;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  Engine engine{EngineOptions{0.1, true}};
  SceneObject* object = nullptr;
};

TEST(Gradient, BlendsBetweenKeysAndHoldsBeyond) {
  // Colour keys are written as time, then red, green and blue, and are given here out of order, so
  // the gradient has to sort them by time. Alpha keys have times of their own: at 0.25 green is
  // 0.75, and alpha is halfway from 1 to 0.5, also 0.75.
  Gradient g = Gradient::FromJson(nlohmann::json::parse(
      R"({"colorKeys":[[1,1,0,0],[0,1,1,1]],"alphaKeys":[[0,1],[0.5,0.5],[1,0]]})"));
  struct Case {
    float t;
    Color want;
  } cases[] = {{-1, {1, 1, 1, 1}}, {0, {1, 1, 1, 1}}, {0.25f, {1, 0.75f, 0.75f, 0.75f}},
               {0.75f, {1, 0.25f, 0.25f, 0.25f}}, {2, {1, 0, 0, 0}}};
  for (auto& c : cases) {
    const Color got = g.Evaluate(c.t);
    EXPECT_NEAR(got.g, c.want.g, 1e-5) << c.t;
    EXPECT_NEAR(got.a, c.want.a, 1e-5) << c.t;
    EXPECT_NEAR(got.r, c.want.r, 1e-5) << c.t;
  }
  // Fixed mode holds the value of the key already passed: at 0.75 alpha stays at the 0.5 of the
  // middle key, where blending gave 0.25.
  g.mode = Gradient::Mode::Fixed;
  EXPECT_NEAR(g.Evaluate(0.75f).a, 0.5f, 1e-5);
  // A gradient without keys is opaque white, so it leaves a start colour unchanged when multiplied
  // in.
  EXPECT_EQ(Gradient().Evaluate(0.3f), (Color{1, 1, 1, 1}));
  EXPECT_THROW(Gradient::FromJson(nlohmann::json::parse(R"({"alphaKeys":[[0]]})")), std::runtime_error);
}

TEST_F(ParticleTest, CountPositionAndColourAtKnownTimes) {
  auto* p = Make();
  p->colorOverLifetimeEnabled = true;
  // In code the colour comes before its time, the reverse of the JSON form.
  p->colorOverLifetime.SetKeys({{Color{1, 1, 1, 1}, 0}, {Color{1, 0, 0, 1}, 1}}, {{1, 0}, {0, 1}});
  p->startColor = Color{1, 1, 1, 0.5f};
  Frames(5);
  ASSERT_EQ(p->particleCount(), 5);
  // The oldest came out in the first frame: 0.4 s old now.
  const Particle* oldest = &p->particles()[0];
  // The oldest is searched for by age, so the test does not depend on the order in which the
  // system stores its particles.
  for (auto& q : p->particles())
    if (q.age > oldest->age) oldest = &q;
  EXPECT_NEAR(oldest->age, 0.4f, 1e-5);
  EXPECT_NEAR(oldest->position.y, 0.4f, 1e-5);
  EXPECT_NEAR(oldest->color.g, 0.6f, 1e-5);
  EXPECT_NEAR(oldest->color.a, 0.5f * 0.6f, 1e-5) << "start alpha times the gradient's";
  // After 15 frames the first five particles have died, and births and deaths balance at ten.
  Frames(10);
  EXPECT_EQ(p->particleCount(), 10) << "ten a second, each living a second";
  EXPECT_TRUE(p->isEmitting());
}

TEST_F(ParticleTest, BurstsDelayAndTheCallbackStopAction) {
  auto* p = Make();
  p->loop = false;
  p->duration = 1;
  p->rateOverTime = 0;
  p->startDelay = 0.2f;
  p->startLifetime = 0.5f;
  // Burst times count from the end of the delay. The burst of 5 appears in the third frame and the
  // burst of 2 by the sixth, when the first five are 0.3 s old and still within their 0.5 s life,
  // hence 7.
  p->bursts = {{0, 5}, {0.3f, 2}};
  p->stopAction = ParticleSystem::StopAction::Callback;
  int stops = 0;
  p->onStopped = [&] { ++stops; };
  Frames(2);
  EXPECT_EQ(p->particleCount(), 0) << "still in its delay";
  Frames(1);
  EXPECT_EQ(p->particleCount(), 5);
  Frames(3);
  EXPECT_EQ(p->particleCount(), 7);
  // Long enough for the duration to end and the last particles to die, with frames to spare that
  // would show a second callback.
  Frames(20);
  EXPECT_EQ(p->particleCount(), 0);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(p->isStopped());
}

TEST_F(ParticleTest, StopActionsDisableOrDestroyTheObject) {
  auto* p = Make();
  p->loop = false;
  p->duration = 0.2f;
  p->startLifetime = 0.1f;
  p->stopAction = ParticleSystem::StopAction::Disable;
  Frames(6);
  EXPECT_FALSE(object->activeSelf());
  // The first object is inactive by now, so the destroy action gets a fresh object and system.
  auto* q = Make();
  q->loop = false;
  q->duration = 0.2f;
  q->startLifetime = 0.1f;
  q->stopAction = ParticleSystem::StopAction::Destroy;
  // The Ref turns false when its object is destroyed. The raw pointers cannot tell this and must
  // not be used after the frames below.
  Ref<SceneObject> ref(object);
  Frames(6);
  EXPECT_FALSE(ref);
}

TEST_F(ParticleTest, TheMaximumBoundsCountAndMemory) {
  auto* p = Make();
  p->maxParticles = 3;
  // Both the burst and the rate ask for far more than the limit of 3. The capacity check shows
  // that storage is not grown for particles that are then dropped.
  p->bursts = {{0, 1000}};
  p->rateOverTime = 1000;
  Frames(5);
  EXPECT_EQ(p->particleCount(), 3);
  EXPECT_LE(p->capacity(), 3u);
}

TEST_F(ParticleTest, QuadsCarryPositionSizeAndColour) {
  auto* p = Make();
  p->startSize = 2;
  // Without speed the particles stay at the emitter, so the corners can be computed exactly: size
  // 2 reaches 1 to each side of (3, 4), from (2, 3) to (4, 5).
  p->startSpeed = 0;
  p->startColor = Color{0.5f, 0.25f, 1, 1};
  object->transform()->SetPosition(Vector3{3, 4, 5});
  Frames(2);
  std::vector<ParticleVertex> v(1);  // appended after what is there
  ASSERT_EQ(p->AppendQuads(v), 2);
  // Two particles give four vertices each, after the one already in the vector. The first quad
  // therefore occupies indexes 1 to 4, with opposite corners at 1 and 3.
  ASSERT_EQ(v.size(), 1u + 8);
  EXPECT_EQ(v[1].position, (Vector3{2, 3, 5}));
  EXPECT_EQ(v[3].position, (Vector3{4, 5, 5}));
  EXPECT_EQ(v[4].uv, (Vector2{0, 1}));
  EXPECT_EQ(v[2].color, (Color{0.5f, 0.25f, 1, 1}));
}

TEST_F(ParticleTest, StopEmittingLetsTheLiveOnesFinish) {
  auto* p = Make();
  Frames(3);
  p->Stop();
  EXPECT_FALSE(p->isEmitting());
  EXPECT_EQ(p->particleCount(), 3);
  // The three particles were born in frames 1, 2 and 3 and live ten frames each. At frame 12 the
  // first two are gone, and frame 13 ends the last one, which is when the system counts as
  // stopped.
  Frames(9);
  EXPECT_EQ(p->particleCount(), 1);
  Frames(1);
  EXPECT_TRUE(p->isStopped());
}

}  // namespace
