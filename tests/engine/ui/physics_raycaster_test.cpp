// Taps on scene objects with colliders through the event system, and UI over them taking the tap first.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/physics_raycaster.h"
#include "support/touch_input.h"

namespace {

using namespace engine;

class PhysicsRaycasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(1080, 1920);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    camera = SceneObject::Create("Camera");
    camera->transform()->SetPosition(Vector3{0, 0, -10});
    // Half the screen height is 5 units: 192 pixels a unit, the screen centre at x 0, y 0.
  }
  EventTrigger* Clickable(SceneObject* o) {
    auto* t = o->AddComponent<EventTrigger>();
    t->AddListener(EventTriggerType::PointerClick, [this, o](BaseEventData& d) {
      clicked += o->name() + ";";
      last = static_cast<PointerEventData&>(d).pointerCurrentRaycast;
    });
    return t;
  }
  void Tap(float x, float y) { hearth::test::TapAt(engine, x, y); }
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  SceneObject* camera = nullptr;
  std::string clicked;
  RaycastResult last;
};

TEST_F(PhysicsRaycasterTest, TapsFindTwoDCollidersUnderTheFinger) {
  camera->AddComponent<Physics2DRaycaster>();
  SceneObject* chest = SceneObject::Create("chest");
  chest->transform()->SetPosition(Vector3{1, 1, 0});
  chest->AddComponent<BoxCollider2D>();
  Clickable(chest);
  SceneObject* coin = SceneObject::Create("coin");
  coin->transform()->SetPosition(Vector3{1, 1, -1});  // nearer the camera, over the chest
  coin->AddComponent<CircleCollider2D>()->radius = 0.25f;
  Clickable(coin);
  Tap(540 + 192 + 90, 960 + 192);  // on the chest, off the coin
  EXPECT_EQ(clicked, "chest;");
  EXPECT_NEAR(last.distance, 10, 1e-3);
  EXPECT_NEAR(last.worldPosition.x, 1 + 90.f / 192, 1e-3);
  Tap(540 + 192, 960 + 192);  // the coin covers the chest here
  EXPECT_EQ(clicked, "chest;coin;");
  Tap(100, 100);
  EXPECT_EQ(clicked, "chest;coin;");
}

TEST_F(PhysicsRaycasterTest, ThreeDCollidersAndTheOverlayAboveThem) {
  auto* ray = camera->AddComponent<PhysicsRaycaster>();
  SceneObject* rock = SceneObject::Create("rock");
  rock->transform()->SetPosition(Vector3{0, -2, 5});
  rock->AddComponent<SphereCollider>()->radius = 1;
  Clickable(rock);
  Tap(540, 960 - 2 * 192);
  EXPECT_EQ(clicked, "rock;");
  EXPECT_NEAR(last.distance, 14, 1e-3);  // from z -10 to the sphere's front at z 4
  ray->eventMask = 1 << 10;  // the rock is on layer 0
  Tap(540, 960 - 2 * 192);
  EXPECT_EQ(clicked, "rock;");
  ray->eventMask = ~0;

  // An overlay canvas in front: its graphic takes the tap, the rock behind gets nothing.
  std::string error;
  SceneObject* ui = Template::Instantiate(nlohmann::json::parse(R"({
    "name": "Canvas", "transform": {"kind": "UiRect"},
    "components": [{"type": "Engine.UI.Canvas"}, {"type": "Engine.UI.CanvasScaler"}, {"type": "Engine.UI.GraphicRaycaster"}],
    "children": [{"name": "Panel", "transform": {"kind": "UiRect", "anchoredPosition": [0, -384], "sizeDelta": [300, 300]},
                  "components": [{"type": "Engine.UI.Image"}]}]})"), nullptr, error);
  ASSERT_NE(ui, nullptr) << error;
  Clickable(ui->transform()->Find("Panel")->sceneObject());
  engine.Step();
  Tap(540, 960 - 2 * 192);
  EXPECT_EQ(clicked, "rock;Panel;");
}

}  // namespace
