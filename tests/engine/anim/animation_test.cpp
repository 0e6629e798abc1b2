// Clip animation over frames: curves, wrap modes and speed, key-frame events, property targets,
// the JSON form and templates.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/object_clone.h"
#include "engine/anim/animation.h"
#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "support/log_capture.h"

namespace {

using namespace engine;
using Json = nlohmann::json;

// Where Marker writes the marks it receives. It does not own the vector: each test that uses it
// points it at its own and sets it back to null before that vector goes away.
std::vector<std::string>* g_events = nullptr;

// Takes "Mark" and "Remove" events; anything else is not its method.
class Marker : public Behaviour, public AnimationEventReceiver {
 public:
  // The return value says whether the name was handled. False is what leads to the logged error
  // that the missing-method test expects. A Mark with no vector installed still counts as handled.
  bool ReceiveAnimationEvent(const AnimationEvent& e) override {
    if (e.functionName == "Mark") {
      if (g_events) g_events->push_back(e.stringParameter);
      return true;
    }
    if (e.functionName == "Remove") {
      // This destroys the object that owns this component while its own event is being delivered,
      // so nothing after this line may touch a member.
      Object::DestroyImmediate(sceneObject());
      return true;
    }
    return false;
  }
};

// A colour, alpha and sprite target, found by the finders the test installs.
class Swatch : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  std::string sprite;
  // Counts writes, so a test can tell a sprite set once from the same sprite set again on each
  // frame.
  int spriteSets = 0;
};
// Returns false and leaves out untouched when the object has no Swatch. The accessors capture
// nothing and get the component as an argument; their casts hold because out pairs them with the
// Swatch found here.
bool FindSwatchColor(SceneObject* o, ColorAccess& out) {
  auto* s = o->GetComponent<Swatch>();
  if (!s) return false;
  out = {s, [](Component* c) { return static_cast<Swatch*>(c)->color; },
         [](Component* c, const Color& v) { static_cast<Swatch*>(c)->color = v; }};
  return true;
}
bool FindSwatchSprite(SceneObject* o, SpriteAccess& out) {
  auto* s = o->GetComponent<Swatch>();
  if (!s) return false;
  out = {s, [](Component* c, const std::string& key) {
           auto* sw = static_cast<Swatch*>(c);
           sw->sprite = key;
           ++sw->spriteSets;
         }};
  return true;
}

std::shared_ptr<AnimationClip> Clip(const char* json) { return AnimationClip::FromJson(Json::parse(json)); }

class AnimationTest : public ::testing::Test {
 protected:
  // The engine member is built before SetUp runs, so the object and its components are created
  // with an engine in place. Marker sits on the same object as the Animation, where its events are
  // delivered.
  void SetUp() override {
    g_events = &events;
    AddColorFinder(&FindSwatchColor);
    AddSpriteFinder(&FindSwatchSprite);
    object = SceneObject::Create("logo");
    anim = object->AddComponent<Animation>();
    object->AddComponent<Marker>();
  }
  // Members are destroyed in reverse order, events before engine. Clearing the pointer first means
  // a mark raised while the engine goes down has no dead vector to write to.
  void TearDown() override { g_events = nullptr; }
  // Each step advances a quarter second, so four frames play one second at speed 1. The first
  // frame after Play already moves time to 0.25.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step();
  }
  Engine engine{EngineOptions{0.25, true}};  // quarter-second frames keep the numbers round
  SceneObject* object = nullptr;
  Animation* anim = nullptr;
  std::vector<std::string> events;
};

TEST(AnimationCurve, EvaluatesBetweenAndBeyondKeys) {
  using I = AnimationCurve::Interpolation;
  AnimationCurve linear({{0, 0}, {1, 10}, {2, 0}}, I::Linear);
  AnimationCurve step({{0, 1}, {1, 5}}, I::Constant);
  // Smooth eases with 3t²-2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, times 10 gives 1.5625.
  // At the midpoint it agrees with linear.
  AnimationCurve smooth({{0, 0}, {1, 10}}, I::Smooth);
  struct Case {
    const AnimationCurve* curve;
    // Times outside the keys take the nearest end value. Linear at 1.25 is a quarter of the way
    // from 10 down to 0, so 7.5. Constant holds a key's value until the next key's exact time.
    float t, expected;
  } cases[] = {
      {&linear, -1, 0},  {&linear, 0.5f, 5},  {&linear, 1, 10},   {&linear, 1.25f, 7.5f}, {&linear, 3, 0},
      {&step, 0.99f, 1}, {&step, 1, 5},       {&smooth, 0.5f, 5}, {&smooth, 0.25f, 1.5625f},
  };
  for (auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.expected, 1e-4) << "t=" << c.t;
  // Going backwards after a forward evaluation still finds the right segment.
  EXPECT_NEAR(linear.Evaluate(1.5f), 5, 1e-4);
  // 1.5 lies in the second segment and 0.25 in the first, so this call has to move back across a
  // key.
  EXPECT_NEAR(linear.Evaluate(0.25f), 2.5f, 1e-4);
}

// The clip gives no length, so it runs to its last key at 1 s. Clip time is frames x 0.25 x speed.
// Six frames reach 1.5 s: Once stays at 10 and stops, Loop wraps to 0.5 and gives 5. PingPong at
// 1.25 s has turned back to 0.75, giving 7.5. ClampForever holds 10 and still counts as playing.
TEST_F(AnimationTest, WrapModesAndSpeedPlaceThePose) {
  struct Case {
    const char* wrap;
    float speed;
    int frames;
    float x;
    bool playing;
  } cases[] = {
      {"Once", 1, 2, 5, true},      {"Once", 1, 6, 10, false},    {"Loop", 1, 6, 5, true},
      {"PingPong", 1, 5, 7.5f, true}, {"ClampForever", 1, 8, 10, true}, {"Once", 2, 1, 5, true},
  };
  for (auto& c : cases) {
    std::string json = std::string(R"({"name":"move","wrapMode":")") + c.wrap +
                       R"(","curves":[{"property":"localPosition.x","keys":[[0,0],[1,10]]}]})";
    anim->SetClips({Clip(json.c_str())});
    anim->clip = anim->GetClip("move");
    // Puts x back to 0 for the next case. The odd y value would show up any write to a channel
    // that has no curve.
    object->transform()->SetLocalPosition(Vector3{0, 7, 0});
    ASSERT_TRUE(anim->Play("move"));
    anim->GetState("move")->speed = c.speed;
    Frames(c.frames);
    EXPECT_NEAR(object->transform()->localPosition().x, c.x, 1e-4) << c.wrap << " x" << c.speed;
    EXPECT_EQ(object->transform()->localPosition().y, 7) << "channels without a curve stay";
    EXPECT_EQ(anim->isPlaying(), c.playing) << c.wrap;
    anim->Stop();
  }
}

// The events are listed out of time order on purpose; they must run sorted by time. Frame 1 covers
// time 0, frame 2 lands on 0.5 and frame 4 on 1. The three frames after that must not repeat the
// end event.
TEST_F(AnimationTest, EventsRunOnceEachInOrderAtTheirFrames) {
  anim->SetClips({Clip(R"({"name":"intro","length":1,"events":[
      {"time":1,"functionName":"Mark","stringParameter":"end"},
      {"time":0,"functionName":"Mark","stringParameter":"start"},
      {"time":0.5,"functionName":"Mark","stringParameter":"middle"}]})")});
  anim->Play("intro");
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"start"}));
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "middle"}));
  Frames(5);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "middle", "end"}));
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, LoopingRunsStartAndEndEventsEveryCycle) {
  anim->SetClips({Clip(R"({"name":"spin","wrapMode":"Loop","length":1,"events":[
      {"time":0,"functionName":"Mark","stringParameter":"0"},
      {"time":1,"functionName":"Mark","stringParameter":"1"}]})")});
  anim->Play("spin");
  Frames(10);  // 2.5 s: boundaries at 1 and 2 each end one cycle and start the next
  EXPECT_EQ(events, (std::vector<std::string>{"0", "1", "0", "1", "0"}));
  // The fixture's vector still holds the first clip's marks, which would spoil the count below.
  events.clear();
  anim->Stop();
  anim->SetClips({Clip(R"({"name":"spin","wrapMode":"Loop","length":1,"events":[
      {"time":0.5,"functionName":"Mark","stringParameter":"half"}]})")});
  anim->Play("spin");
  anim->GetState("spin")->speed = 5;  // 1.25 s per frame: one frame crosses a whole cycle
  // The first frame goes from 0 to 1.25 s and passes 0.5. The second goes on to 2.5 s, passing 1.5
  // and landing exactly on 2.5, which counts too: three marks in all.
  Frames(2);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(AnimationTest, SpeedZeroHoldsTheKeyFrameWithoutEvents) {
  anim->SetClips({Clip(R"({"name":"hold","curves":[{"property":"localScale.x","keys":[[0,1],[1,3]]}],
      "events":[{"time":0.75,"functionName":"Mark","stringParameter":"x"}]})")});
  anim->Play("hold");
  auto state = anim->GetState("hold");
  state->speed = 0;
  // Time is placed by hand after Play. The pose is still applied although time stands still:
  // halfway from 1 to 3 is 2. The event at 0.75 is never reached, and a held clip goes on counting
  // as playing.
  state->SetTime(0.5f);
  Frames(4);
  EXPECT_NEAR(object->transform()->localScale().x, 2, 1e-4);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(anim->isPlaying());
}

TEST_F(AnimationTest, EventNamingAMissingMethodLogsAndPlaybackGoesOn) {
  hearth::test::LogCapture logs;
  anim->SetClips({Clip(R"({"name":"bad","length":1,
      "curves":[{"property":"localPosition.x","keys":[[0,0],[1,10]]}],
      "events":[{"time":0.25,"functionName":"NoSuchMethod"},{"time":0.5,"functionName":"Mark","stringParameter":"after"}]})")});
  anim->Play("bad");
  // Frame 1 hits the unknown method, frame 2 the Mark, and frame 3 brings x to 7.5. A failed event
  // must stop neither later events nor the curves.
  Frames(3);
  ASSERT_EQ(logs.Errors().size(), 1u);
  EXPECT_NE(logs.Errors()[0].find("'NoSuchMethod'"), std::string::npos);
  EXPECT_NE(logs.Errors()[0].find("'logo'"), std::string::npos);
  EXPECT_EQ(events, (std::vector<std::string>{"after"}));
  EXPECT_NEAR(object->transform()->localPosition().x, 7.5f, 1e-4);
}

TEST_F(AnimationTest, EventThatDestroysTheObjectEndsPlaybackSafely) {
  anim->SetClips({Clip(R"({"name":"boom","length":1,"events":[
      {"time":0.25,"functionName":"Remove"},{"time":0.5,"functionName":"Mark","stringParameter":"never"}]})")});
  anim->Play("boom");
  // The first frame destroys the object from inside event delivery; the other three check that
  // playback no longer reaches it. From here on object and anim point at destroyed things, so the
  // check below looks the object up by name.
  Frames(4);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(SceneObject::Find("logo"), nullptr);
}

// The animation sits on the parent and finds each target by child path. That is why it can switch
// Badge back on after switching it off.
TEST_F(AnimationTest, ColourAlphaActiveAndSpriteReachTheirTargetsOnChildren) {
  hearth::test::LogCapture logs;
  SceneObject* child = SceneObject::Create("Glow");
  child->transform()->SetParent(object->transform(), false);
  auto* swatch = child->AddComponent<Swatch>();
  SceneObject* badge = SceneObject::Create("Badge");
  badge->transform()->SetParent(object->transform(), false);
  anim->SetClips({Clip(R"({"name":"show","length":1,"curves":[
      {"path":"Glow","property":"color.r","keys":[[0,0],[1,1]]},
      {"path":"Glow","property":"alpha","keys":[[0,0],[1,0.5]]},
      {"path":"Glow","property":"sprite","keys":[[0,"Assets/a.png"],[0.5,"Assets/b.png"]]},
      {"path":"Badge","property":"active","keys":[[0,false],[0.5,true]]},
      {"path":"Missing/Child","property":"localScale.x","keys":[[0,1],[1,2]]}]})")});
  anim->Play("show");
  // At 0.25 s red is 0.25 and alpha is a quarter of 0.5, so 0.125. Sprite and active keys do not
  // blend: each holds until the next key, here at 0.5.
  Frames(1);
  EXPECT_NEAR(swatch->color.r, 0.25f, 1e-4);
  EXPECT_NEAR(swatch->color.a, 0.125f, 1e-4);  // no alpha target: the colour's alpha
  EXPECT_EQ(swatch->sprite, "Assets/a.png");
  EXPECT_FALSE(badge->activeSelf());
  Frames(1);
  EXPECT_EQ(swatch->sprite, "Assets/b.png");
  EXPECT_TRUE(badge->activeSelf());
  Frames(1);
  EXPECT_EQ(swatch->spriteSets, 2) << "the sprite is set when it changes, not every frame";
  // The path that matches no child is reported once, not in each of the three frames, and the
  // other curves play on.
  ASSERT_EQ(logs.Errors().size(), 1u);
  EXPECT_NE(logs.Errors()[0].find("'Missing/Child'"), std::string::npos);
}

TEST_F(AnimationTest, PlayingAnotherClipStopsTheFirst) {
  anim->SetClips({Clip(R"({"name":"a","curves":[{"property":"localPosition.x","keys":[[0,0],[1,10]]}]})"),
                  Clip(R"({"name":"b","curves":[{"property":"localPosition.y","keys":[[0,0],[1,10]]}]})")});
  anim->Play("a");
  Frames(1);
  anim->Play("b");
  Frames(1);
  EXPECT_FALSE(anim->IsPlaying("a"));
  EXPECT_TRUE(anim->IsPlaying("b"));
  // Clip a ran for one frame and left x at 2.5. Starting b neither resets that value nor lets it
  // move on.
  EXPECT_NEAR(object->transform()->localPosition().x, 2.5f, 1e-4);
  EXPECT_NEAR(object->transform()->localPosition().y, 2.5f, 1e-4);
  // Captured only from here, so the single error counted is the one for the unknown clip name.
  hearth::test::LogCapture logs;
  EXPECT_FALSE(anim->Play("nope"));
  EXPECT_EQ(logs.Errors().size(), 1u);
}

TEST(AnimationClipJson, BadValuesAreRefusedNamingThePlace) {
  struct Case {
    const char* json;
    const char* where;
  } cases[] = {
      {R"({"curves":[{"property":"localPosition.w","keys":[[0,1]]}]})", "curves[0].property"},
      {R"({"curves":[{"property":"colour.r","keys":[[0,1]]}]})", "curves[0].property"},
      {R"({"curves":[{"property":"alpha","keys":[]}]})", "curves[0].keys"},
      {R"({"curves":[{"property":"alpha","keys":[[-1,0]]}]})", "curves[0].keys[0]"},
      {R"({"curves":[{"property":"alpha","keys":[["a",0]]}]})", "curves[0].keys[0]"},
      {R"({"wrapMode":"Bounce"})", "wrapMode"},
      {R"({"events":[{"time":1}]})", "events[0]"},
      {R"({"events":[{"functionName":"F","stringParameter":3}]})", "events[0].stringParameter"},
  };
  for (auto& c : cases) {
    // Only runtime_error is caught. The JSON library's own exceptions do not derive from it, so
    // one that escaped FromJson, say for the text key time, would fail the test.
    try {
      AnimationClip::FromJson(Json::parse(c.json));
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const std::runtime_error& e) {
      // The message has to begin with the place, not just contain it, hence the search at position
      // 0 only.
      EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
    }
  }
}

TEST(AnimationTemplate, LogoAnimationPlaysItselfAndRaisesItsEndEvent) {
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  std::vector<std::string> seen;
  g_events = &seen;
  std::string error;
  // Marker is a test class without registration: its event method is reached through the receiver.
  SceneObject* logo = Template::Instantiate(Json::parse(R"({
    "name": "Logo_anim",
    "components": [{"type": "Engine.Animation", "fields": {"clips": [{
      "name": "logo", "length": 0.5,
      "curves": [{"property": "localScale.x", "interpolation": "smooth", "keys": [[0, 0.5], [0.5, 1]]}],
      "events": [{"time": 0.5, "functionName": "Mark", "stringParameter": "logo_end"}]}]}}]
  })"), nullptr, error);
  ASSERT_NE(logo, nullptr) << error;
  // Added before the first step, so the receiver is there when the end event comes. Nothing here
  // calls Play: the clip starts by itself.
  logo->AddComponent<Marker>();
  // Half a second is 30 frames at 60 per second; 40 leaves some slack. The loop ends with the
  // frame that raises the event, so the checks below also show that this frame sets the final pose
  // and ends playback.
  for (int i = 0; i < 40 && seen.empty(); ++i) engine.Step();
  EXPECT_EQ(seen, (std::vector<std::string>{"logo_end"}));
  EXPECT_NEAR(logo->transform()->localScale().x, 1, 1e-4);
  EXPECT_FALSE(logo->GetComponent<Animation>()->isPlaying());
  // The clip list has to come along with a cloned object.
  SceneObject* copy = CloneSceneObject(logo, nullptr);
  EXPECT_EQ(copy->GetComponent<Animation>()->GetClipCount(), 1);
  // A bad clip in a template is refused with its place.
  EXPECT_EQ(Template::Instantiate(Json::parse(R"({"components": [{"type": "Engine.Animation",
      "fields": {"clips": [{"curves": [{"property": "nope", "keys": [[0, 1]]}]}]}}]})"), nullptr, error), nullptr);
  // The clip's own error place is extended with its position in the component's fields, so the
  // message leads to the right clip.
  EXPECT_NE(error.find("clips[0].curves[0].property"), std::string::npos) << error;
  // The vector is a local of this test, which has no fixture to clear the pointer.
  g_events = nullptr;
}

}  // namespace
