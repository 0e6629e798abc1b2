// Tweens authored in templates: the tween-animation and path components, built from JSON and played.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"

namespace {

using namespace engine;
using namespace engine::tween;

class TweenAnimationTest : public ::testing::Test {
 protected:
  // Makes the object from JSON text. A refusal is only recorded here and null is returned, so each
  // test asserts the result before using it.
  SceneObject* Build(const char* json) {
    std::string error;
    SceneObject* o = Template::Instantiate(nlohmann::json::parse(json), nullptr, error);
    EXPECT_TRUE(o) << error;
    return o;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  // A fixed step of 0.1 seconds lets the tests count time in frames.
  Engine engine{EngineOptions{0.1, true}};
};

TEST_F(TweenAnimationTest, AnAuthoredTweenPlaysAtStartAndAgainWhenAsked) {
  // A run of 0.5 seconds is five frames, so alpha moves by 0.2 a frame. It reaches 1 at frame 5,
  // is back at 1 - 3 * 0.2 = 0.4 at frame 8, and ends at 0 at frame 10.
  SceneObject* o = Build(R"({"name":"panel","components":[
      {"type":"Engine.UI.CanvasGroup","fields":{"alpha":0}},
      {"type":"Engine.TweenAnimation","fields":{"animationType":8,"endValueFloat":1,"duration":0.5,
                                                "easeType":1,"loops":2,"loopType":1}}]})");
  ASSERT_TRUE(o);
  auto* group = o->GetComponent<CanvasGroup>();
  auto* anim = o->GetComponent<TweenAnimation>();
  Frames(1);  // Start makes and plays the tween; it runs from the frame's step on
  EXPECT_NEAR(group->alpha, 0.2f, 1e-4);
  Frames(4);
  EXPECT_NEAR(group->alpha, 1, 1e-4);
  Frames(3);
  EXPECT_NEAR(group->alpha, 0.4f, 1e-4) << "yoyo on its way back";
  Frames(5);
  EXPECT_NEAR(group->alpha, 0, 1e-4);
  ASSERT_TRUE(anim->GetTween());
  EXPECT_TRUE(anim->GetTween()->IsComplete());
  EXPECT_TRUE(anim->GetTween()->IsActive()) << "kept for playing again";
  // The finished tween is used again rather than built anew: two frames from the start give 2 *
  // 0.2 = 0.4.
  anim->DORestart();
  Frames(2);
  EXPECT_NEAR(group->alpha, 0.4f, 1e-4);
}

TEST_F(TweenAnimationTest, AKindTheObjectCannotTakeMakesNoTween) {
  SceneObject* o = Build(R"({"name":"plain","components":[
      {"type":"Engine.TweenAnimation","fields":{"animationType":9,"endValueFloat":1}}]})");
  ASSERT_TRUE(o);
  Frames(1);
  // The component itself stays on the object. Only its tween is missing, so callers of GetTween
  // must be ready for null.
  EXPECT_EQ(o->GetComponent<TweenAnimation>()->GetTween(), nullptr);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenAnimationTest, AnAuthoredPathRunsFromWhereTheObjectStands) {
  SceneObject* o = Build(R"({"name":"bird","transform":{"localPosition":[1,0,0]},"components":[
      {"type":"Engine.TweenPath","fields":{"waypoints":[[0,5,0],[0,10,0]],"relative":true,"duration":1,
                                           "hasOnComplete":true}}]})");
  ASSERT_TRUE(o);
  auto* path = o->GetComponent<TweenPath>();
  int completes = 0, plays = 0;
  // This callback is heard because the template sets hasOnComplete. Adding a function to the list
  // is not enough without the matching flag.
  path->onComplete.push_back([&] { ++completes; });
  path->onPlay.push_back([&] { ++plays; });  // hasOnPlay is off: never heard
  path->DOPlay();
  Frames(10);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(plays, 0);
  // Relative waypoints are offsets from the starting place (1, 0, 0), so the last one, (0, 10, 0),
  // ends at (1, 10, 0). Taken as absolute, x would end at 0.
  EXPECT_NEAR(o->transform()->position().x, 1, 1e-4);
  EXPECT_NEAR(o->transform()->position().y, 10, 1e-4);
}

}  // namespace
