// Room lighting: the lighting table, the per-frame easing and its end; seasonal skeletons.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_json.h"
#include "host/script/event_trigger_listener.h"
#include "host/world/global_light_manager.h"
#include "host/world/seasonal.h"

namespace Game {
namespace {

struct Room {
  engine::Engine eng;
  engine::SceneObject* go = engine::SceneObject::Create("lights");
  GlobalLightManager* glm = go->AddComponent<GlobalLightManager>();
  GlobalLight2D* indoor = engine::SceneObject::Create("indoor")->AddComponent<GlobalLight2D>();
  GlobalLight2D* outdoor = engine::SceneObject::Create("outdoor")->AddComponent<GlobalLight2D>();
  Room() {
    glm->_室内光源 = engine::Ref<GlobalLight2D>(indoor);
    glm->_室外光源 = engine::Ref<GlobalLight2D>(outdoor);
    eng.Step();
  }
};

TEST(RoomLights, EasingConvergesInTheComputedNumberOfFrames) {
  Room room;
  room.indoor->color = engine::Color(0, 1, 0, 1);
  // A street-lamp group: hidden with alpha 0 until the lighting turns the lamps on.
  auto* lamps = engine::SceneObject::Create("lamps");
  auto* lamp = engine::SceneObject::Create("lamp");
  lamp->transform()->SetParent(lamps->transform(), false);
  auto* sprite = lamp->AddComponent<engine::SpriteRenderer>();
  sprite->color.a = 0.5f;
  lamps->AddComponent<PonitLightManger>();
  room.eng.Step();
  EXPECT_FALSE(lamps->activeSelf());
  EXPECT_FLOAT_EQ(sprite->color.a, 0);

  room.glm->SetLight(engine::Color(0, 0, 0, 1), engine::Color(1, 0, 0, 1), 1, 0.1f);
  // Only green differs, so the distance is 2/3 of the green left, which shrinks by 0.9 a frame: it
  // passes 0.01 after 40 frames (0.9^40 x 2/3 = 0.00985), and the 41st frame snaps.
  for (int i = 0; i < 40; ++i) room.eng.Step();
  EXPECT_GT(room.glm->lerp, 0);
  EXPECT_NEAR(room.indoor->color.g, std::pow(0.9f, 40.f), 1e-4);
  EXPECT_NEAR(room.outdoor->color.r, 1, 1e-6);  // from white toward red
  EXPECT_NEAR(room.outdoor->color.b, std::pow(0.9f, 40.f), 1e-4);
  EXPECT_TRUE(lamps->activeSelf());
  EXPECT_NEAR(sprite->color.a, 0.5f * (1 - std::pow(0.9f, 40.f)), 1e-4);
  room.eng.Step();
  EXPECT_EQ(room.glm->lerp, 0);
  EXPECT_EQ(room.indoor->color.g, 0);
  EXPECT_TRUE(room.outdoor->color.Equals(engine::Color(1, 0, 0, 1)));
  EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);

  // The same targets again: nothing, even with a new factor.
  room.glm->SetLight(engine::Color(0, 0, 0, 1), engine::Color(1, 0, 0, 1), 0, 0.5f);
  EXPECT_EQ(room.glm->lerp, 0);
  // lerp 1: the new colours at once; the next frame snaps, stops, and hides the lamps (point 0).
  room.glm->SetLight(engine::Color(1, 1, 1, 1), engine::Color(0, 0, 1, 1), 0, 1);
  EXPECT_TRUE(room.indoor->color.Equals(engine::Color(1, 1, 1, 1)));
  EXPECT_GT(room.glm->lerp, 0);
  room.eng.Step();
  EXPECT_EQ(room.glm->lerp, 0);
  EXPECT_FALSE(lamps->activeSelf());
}

TEST(RoomLights, ColourDistanceAndTheLightingTable) {
  EXPECT_FLOAT_EQ(GlobalLightManager::DifferenceColor(engine::Color(0, 0, 0, 1), engine::Color(0, 0, 0, 0)), 0);
  // Pure blue against black: r-mean 0, so the blue weight is 3: sqrt(3 x 255^2) / 765.
  EXPECT_NEAR(GlobalLightManager::DifferenceColor(engine::Color(0, 0, 1, 1), engine::Color(0, 0, 0, 1)),
              std::sqrt(3.f) * 255 / 765, 1e-6);
  Room room;
  Season spring{"春天", true, {ClockLight{"a", 8, engine::Color(1, 0, 0, 1), {}, true}, ClockLight{"b", 8, {}, {}, false}}, 0.2f};
  Season summer{"夏天", false, {}, 1};
  Season autumn{"秋天", true, {}, 1};
  room.glm->_季节 = {spring, summer, autumn};
  auto table = room.glm->LightingTable();
  ASSERT_EQ(table.size(), 1u) << "the first inactive season ends the table";
  EXPECT_FLOAT_EQ(table[1].lerp, 0.2f);
  EXPECT_EQ(table[1].lights.at(8)->_名称, "b") << "the later of two time points wins";
  room.glm->_季节 = {Season{"spring", true, {}, 1}};
  EXPECT_THROW(room.glm->LightingTable(), std::out_of_range);
}

const char* kTree = R"({
  "bones": [{"name": "root"}], "slots": [{"name": "leaves", "bone": "root"}],
  "skins": [{"name": "tree1"}, {"name": "tree2"}, {"name": "tree3"}, {"name": "tree4"}],
  "events": {"hit": {}},
  "animations": {"1": {}, "2": {}, "3": {}, "4": {}, "shake": {"events": [{"time": 0.2, "name": "hit"}],
                 "bones": {"root": {"rotate": [{"time": 1, "angle": 5}]}}}}
})";

SeasonalSkeletonAnimation* Tree(engine::SceneObject* room, const std::string& skin, const char* json = kTree) {
  auto* go = engine::SceneObject::Create("tree");
  go->transform()->SetParent(room->transform(), false);
  auto* s = go->AddComponent<SeasonalSkeletonAnimation>();
  s->initialSkinName = skin;
  engine::skeleton::SkeletonJson reader("tree.skeleton");
  s->Initialize(reader.Read(std::string_view(json)));
  return s;
}

TEST(Seasons, SkeletonsSwitchSkinAndLoopAndATapPlaysUntilItsFirstEvent) {
  engine::Engine eng;
  auto* room = engine::SceneObject::Create("room");
  auto* autumn = Tree(room, "tree3");
  auto* summer = Tree(room, "tree2");
  SeasonalSkeletonAnimation::Init(2, room);
  EXPECT_EQ(autumn->skeleton()->skin()->name(), "tree2");
  EXPECT_EQ(autumn->state()->GetCurrent(0)->animation->name, "2");
  EXPECT_TRUE(autumn->state()->GetCurrent(0)->loop);
  EXPECT_EQ(summer->skeleton()->skin()->name(), "tree2");
  EXPECT_EQ(summer->state()->GetCurrent(0), nullptr) << "a skin already of the season is left alone";
  EXPECT_EQ(autumn->eventAnimation, std::vector<std::string>{"shake"});

  // A tap plays "shake" once, until its first key-frame event; then the season loop returns.
  autumn->Tap();
  EXPECT_EQ(autumn->state()->GetCurrent(0)->animation->name, "shake");
  EXPECT_FALSE(autumn->state()->GetCurrent(0)->loop);
  for (int i = 0; i < 60 && autumn->state()->GetCurrent(0)->animation->name == "shake"; ++i) eng.Step();
  EXPECT_EQ(autumn->state()->GetCurrent(0)->animation->name, "2");

  // A skeleton that comes into a room later is analysed at its first switch too.
  auto* late = Tree(room, "tree1");
  SeasonalSkeletonAnimation::Init(4, room);
  EXPECT_TRUE(late->analysed);
  EXPECT_EQ(late->skeleton()->skin()->name(), "tree4");
  EXPECT_EQ(late->state()->GetCurrent(0)->animation->name, "4");

  EXPECT_THROW(SeasonalSkeletonAnimation::Init(5, room), std::out_of_range);
  EXPECT_EQ(SeasonalSkeletonAnimation::season, 4);
  auto* bad = engine::SceneObject::Create("bad room");
  Tree(bad, "tree1", R"({"bones": [{"name": "root"}], "skins": [{"name": "tree1"}], "animations": {"7": {}}})");
  EXPECT_THROW(SeasonalSkeletonAnimation::Init(1, bad), std::out_of_range);
  EXPECT_EQ(SeasonalSkeletonAnimation::SeasonSkinName("oak2", 2), "");
  EXPECT_EQ(SeasonalSkeletonAnimation::SeasonSkinName("oak2", 3), "oak3");
}

}  // namespace
}  // namespace Game
