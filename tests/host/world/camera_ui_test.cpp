// A finger moving over the UI neither pans nor zooms the room, and the facade's touch queries tell the UI
// from the world.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "host/facade/engine_helper.h"
#include "host/world/camera_follow.h"
#include "host/world/camera_move.h"

namespace {

using namespace engine;
using Common::Utils::EngineHelper;

// A screen-sized canvas tagged as the UI canvas, with one panel of 400 x 160 at screen (540, 560).
const char* kCanvas = R"({
  "name": "UICanvas", "layer": "UI", "tag": "TAG_CANVAS_UI",
  "transform": {"kind": "UiRect"},
  "components": [{"type": "Engine.UI.Canvas"}, {"type": "Engine.UI.CanvasScaler"}, {"type": "Engine.UI.GraphicRaycaster"}],
  "children": [
    {"name": "Panel", "layer": "UI", "transform": {"kind": "UiRect", "anchoredPosition": [0, -400], "sizeDelta": [400, 160]},
     "components": [{"type": "Engine.UI.Image"}]}
  ]
})";

// Each case is a whole touch, one frame each for Began, Moved and Ended, placed once on the panel
// and once below or above it on open screen. The panel covers y 480 to 640, so 560 hits it and
// 1400 does not.
TEST(CameraOverUi, AMovingTouchOverTheUiDoesNotPanAndTheFacadeSeesIt) {
  Engine e({1.0 / 60, true});
  SceneObject::Create("events")->AddComponent<EventSystem>();
  std::string error;
  ASSERT_NE(Template::Instantiate(nlohmann::json::parse(kCanvas), nullptr, error), nullptr) << error;
  SceneObject* focus = SceneObject::Create("focus");
  focus->AddComponent<BoxCollider2D>();
  auto* room = SceneObject::Create("room")->AddComponent<BoxCollider2D>();
  // With a view about 19.5 wide, the focus can go about 90 units either way before the border, so
  // a pan of 1 is never held back.
  room->size = {200, 200};
  SceneObject* cam = SceneObject::Create("camera");
  cam->transform()->SetPosition({0, 0, -30});
  cam->AddComponent<Camera>()->orthographic = false;
  auto* move = cam->AddComponent<Game::Camera::CameraMove>();
  move->m_entity = focus->transform();
  move->m_Bounds = room;
  cam->AddComponent<Game::Camera::CameraFollow>()->m_entity = focus->transform();
  e.Step();
  ASSERT_TRUE(move->m_Raycaster) << "the raycaster of the canvas tagged TAG_CANVAS_UI";

  struct Case {
    Vector2 at;
    bool overUi;
  } cases[] = {{{540, 560}, true}, {{540, 1400}, false}};
  for (const auto& c : cases) {
    Input::SetTouches({Touch{0, c.at, {0, 0}, TouchPhase::Began}});
    e.Step();
    // Read after the Began frame, so the difference below holds only the movement of the Moved
    // frame.
    const float x = focus->transform()->position().x;
    // 44 px to the left pans the focus by 1 unit to the right; over the panel the same drag must
    // leave it at 0.
    Input::SetTouches({Touch{0, c.at, {-44, 0}, TouchPhase::Moved}});
    e.Step();
    EXPECT_EQ(move->CheckRaycastUIExisting(), c.overUi) << c.at.y;
    EXPECT_EQ(EngineHelper::IsPointerOverUIObject(), c.overUi) << c.at.y;
    EXPECT_EQ(EngineHelper::GetFingerEnterScreen(), !c.overUi) << c.at.y;
    EXPECT_NEAR(focus->transform()->position().x - x, c.overUi ? 0.f : 1.f, 1e-4) << c.at.y;
    // Ends this touch before the next case starts one elsewhere.
    Input::SetTouches({Touch{0, c.at, {0, 0}, TouchPhase::Ended}});
    e.Step();
  }
  // A frame without a touch: here one query throws, while the other just answers false, as it does
  // over the UI.
  e.Step();
  EXPECT_THROW(EngineHelper::IsPointerOverUIObject(), std::runtime_error) << "no touch is down";
  EXPECT_FALSE(EngineHelper::GetFingerEnterScreen());
}

}  // namespace
