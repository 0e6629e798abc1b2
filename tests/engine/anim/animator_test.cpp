// The animator: states of clips, the integer parameter driving transitions, exit-time transitions,
// speed, and the JSON form's errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

using namespace engine;
using Json = nlohmann::json;

// The two states animate different axes, so x alone shows how far jump has run. The jump clip
// lasts one second but plays at speed 2, so it takes 0.5 s, or five frames of 0.1 s. Its way back
// to idle has no parameter condition, only the exit time.
const char* kController = R"({
  "name": "pet",
  "parameters": {"Action": 0},
  "defaultState": "idle",
  "states": [
    {"name": "idle", "clip": {"wrapMode": "Loop", "curves": [{"property": "localPosition.y", "keys": [[0, 0], [1, 1]]}]}},
    {"name": "jump", "speed": 2, "clip": {"curves": [{"property": "localPosition.x", "keys": [[0, 0], [1, 10]]}]}}
  ],
  "transitions": [
    {"from": "idle", "to": "jump", "parameter": "Action", "mode": "Equals", "threshold": 1},
    {"from": "jump", "to": "idle", "exitTime": true}
  ]
})";

// The engine is a member, so it exists before SetUp creates the object and adds the animator. Each
// Step advances 0.1 s, the fixed step given in its options, and the expected positions are
// computed from that.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    object = SceneObject::Create("pet");
    animator = object->AddComponent<Animator>();
    animator->SetController(AnimatorController::FromJson(Json::parse(kController)));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  Engine engine{EngineOptions{0.1, true}};
  SceneObject* object = nullptr;
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TheActionParameterDrivesTheStates) {
  Frames(1);
  EXPECT_EQ(animator->currentState(), "idle");
  EXPECT_EQ(animator->GetInteger("Action"), 0);
  EXPECT_TRUE(animator->SetInteger("Action", 1));
  EXPECT_FALSE(animator->SetInteger("Speed", 1)) << "not a parameter of the controller";
  Frames(1);
  EXPECT_EQ(animator->currentState(), "jump");
  // Cleared while jump still plays, because idle would otherwise meet Action equals 1 again as
  // soon as the animator returned to it. Clearing it must not cut jump short.
  animator->SetInteger("Action", 0);
  Frames(3);
  // At twice the speed: 0.6 s of a 1 s clip after three frames.
  EXPECT_NEAR(object->transform()->localPosition().x, 6, 1e-3);
  EXPECT_EQ(animator->currentState(), "jump");
  // Two more frames add 0.4 s of clip time and reach its end at x = 10. The exit-time transition
  // is seen on the frame after that.
  Frames(2);
  EXPECT_NEAR(object->transform()->localPosition().x, 10, 1e-3);
  Frames(1);
  EXPECT_EQ(animator->currentState(), "idle") << "back once the clip played out";
}

TEST_F(AnimatorTest, SpeedAndPlayByName) {
  Frames(1);
  animator->speed = 0.5f;
  // Play poses the object at once: starting at 0.5 of a one-second clip gives x = 5 before any
  // frame has run. The animator's speed then multiplies the state's own speed of 2.
  ASSERT_TRUE(animator->Play("jump", 0.5f));
  EXPECT_NEAR(object->transform()->localPosition().x, 5, 1e-3);
  Frames(2);
  EXPECT_NEAR(object->transform()->localPosition().x, 7, 1e-3);  // 2 x 0.5 x 0.1 x 2 frames
  EXPECT_FALSE(animator->Play("fly"));
  EXPECT_EQ(animator->controller()->clips().size(), 2u);
  EXPECT_FLOAT_EQ(animator->controller()->FindState("jump")->clip->length(), 1);
}

TEST(AnimatorController, BadFormsNameThePlace) {
  // Each form has one mistake for the parser to report, such as a transition to state b when only
  // a is declared.
  struct Case {
    const char* json;
    const char* where;
  } cases[] = {
      {R"({"states": 3})", "states"},
      {R"({"states": [{"name": "a"}], "transitions": [{"to": "b"}]})", "transitions[0].to"},
      {R"({"states": [{"name": "a"}], "transitions": [{"to": "a", "mode": "About"}]})", "transitions[0].mode"},
      {R"({"parameters": {"Action": 0.5}, "states": []})", "parameters.Action"},
  };
  for (auto& c : cases) {
    try {
      AnimatorController::FromJson(Json::parse(c.json));
      // Reached only when the bad form was accepted without an exception.
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

}  // namespace
