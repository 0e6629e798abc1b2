// Panning: a drag held at the elastic border, the halving spring-back that ends exactly on the edge, the
// move-limit rectangle of a room smaller than the view, edge scrolling and a disabled pan.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "host/world/camera_follow.h"
#include "host/world/camera_move.h"
#include "script_events.h"

namespace {

using namespace engine;
using Game::Camera::AutoMoveDirEnum;
using Game::Camera::CameraFollow;
using Game::Camera::CameraMove;

struct Pan {
  SceneObject* focus;
  CameraMove* move;
  float edge;  // the move-limit rectangle's right end
};

// A perspective camera 30 behind the focus (view 2 * 30 * tan 30 high, 9/16 of that wide) in a room 40 wide.
Pan MakePan(Engine& e, float roomWidth = 40) {
  Pan p;
  p.focus = SceneObject::Create("focus");
  p.focus->AddComponent<BoxCollider2D>();
  auto* room = SceneObject::Create("room")->AddComponent<BoxCollider2D>();
  room->size = {roomWidth, 60};
  SceneObject* cam = SceneObject::Create("camera");
  cam->transform()->SetPosition({0, 0, -30});
  cam->AddComponent<Camera>()->orthographic = false;
  p.move = cam->AddComponent<CameraMove>();
  p.move->m_entity = p.focus->transform();
  p.move->m_Bounds = room;
  cam->AddComponent<CameraFollow>()->m_entity = p.focus->transform();
  e.Step();
  const float viewW = 1080.f / 1920.f * 2 * 30 * std::tan(30 * Mathf::Deg2Rad);
  p.edge = std::fabs(roomWidth - viewW) / 2;
  return p;
}

void Drag(Engine& e, float dx, TouchPhase phase = TouchPhase::Moved) {
  Input::SetTouches({Touch{0, {540, 960}, {dx, 0}, phase}});
  e.Step();
}

TEST(CameraMovePan, DragPastTheEdgeHoldsAtTheBorderThenSpringsBackByHalves) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  Pan p = MakePan(e);
  ASSERT_NEAR(p.move->GetMoveLimitBounds().max().x, p.edge, 1e-4);
  // 44 px at 440 dpi is a tenth of an inch: 1 world unit at m_speed 10. The focus moves against the finger.
  Drag(e, -44 * (p.edge + 8));
  EXPECT_NEAR(p.focus->transform()->position().x, p.edge + 5, 1e-3) << "8 past, held 5 past";
  EXPECT_FLOAT_EQ(p.move->borderOffset, 5);
  Drag(e, 0, TouchPhase::Ended);
  float overshoot = 2.5f;
  int frames = 0;
  while (p.focus->transform()->position().x > p.edge && frames < 40) {
    EXPECT_NEAR(p.focus->transform()->position().x - p.edge, overshoot, 1e-3) << "frame " << frames;
    overshoot /= 2;
    e.Step();
    ++frames;
  }
  EXPECT_LT(frames, 20) << "the spring-back ends instead of halving for ever";
  EXPECT_FLOAT_EQ(p.focus->transform()->position().x, p.edge) << "exactly on the edge";
  e.Step();
  EXPECT_EQ(p.move->borderOffset, 0);
}

TEST(CameraMovePan, ABorderSpeedAtOrBelowOneStillSpringsBack) {
  for (float speed : {1.f, 0.5f, 0.f, -3.f}) {
    Engine e({1.0 / 60, true});
    Pan p = MakePan(e);
    p.move->m_borderSpeed = speed;
    Drag(e, -44 * (p.edge + 8));
    Drag(e, 0, TouchPhase::Ended);
    for (int i = 0; i < 40; ++i) e.Step();
    EXPECT_FLOAT_EQ(p.focus->transform()->position().x, p.edge) << "speed " << speed;
  }
}

TEST(CameraMovePan, ARoomNarrowerThanTheViewLetsTheFocusMoveHalfTheDifference) {
  Engine e({1.0 / 60, true});
  Pan p = MakePan(e, 14);
  const float viewW = 1080.f / 1920.f * 2 * 30 * std::tan(30 * Mathf::Deg2Rad);  // about 19.49
  const Bounds limit = p.move->GetMoveLimitBounds();
  EXPECT_NEAR(limit.min().x, -(viewW - 14) / 2, 1e-4);
  EXPECT_NEAR(limit.max().x, (viewW - 14) / 2, 1e-4);
}

TEST(CameraMovePan, EdgeScrollingMovesTowardTheEdgeAndKeepsItsLastDirection) {
  Engine e({1.0 / 60, true});
  Pan p = MakePan(e);
  p.move->m_autoMoving = true;
  p.move->m_disableMoving = true;  // edge scrolling still runs
  Input::SetTouches({Touch{0, {0.15f * 1080, 960}, {0, 0}, TouchPhase::Moved}});
  e.Step();
  EXPECT_EQ(p.move->m_autoMoveDir, AutoMoveDirEnum::Left);
  EXPECT_NEAR(p.focus->transform()->position().x, -10.f / 60, 1e-5);
  e.Step();  // no touch, no object: the last direction goes on
  EXPECT_NEAR(p.focus->transform()->position().x, -20.f / 60, 1e-5);
  struct Case {
    Vector2 at;
    AutoMoveDirEnum dir;
  } cases[] = {{{216, 960}, AutoMoveDirEnum::Left},  {{864, 960}, AutoMoveDirEnum::Right},
               {{540, 192}, AutoMoveDirEnum::Up},    {{540, 1728}, AutoMoveDirEnum::Down},
               {{540, 960}, AutoMoveDirEnum::None},  {{217, 193}, AutoMoveDirEnum::None}};
  for (auto& c : cases) EXPECT_EQ(CameraMove::ClassifyEdge(c.at), c.dir) << c.at.x << "," << c.at.y;
  // At the centre ordinary panning applies, which is off here: nothing moves.
  const float x = p.focus->transform()->position().x;
  Input::SetTouches({Touch{0, {540, 960}, {-440, 0}, TouchPhase::Moved}});
  e.Step();
  EXPECT_EQ(p.move->m_autoMoveDir, AutoMoveDirEnum::None);
  EXPECT_FLOAT_EQ(p.focus->transform()->position().x, x);
  p.move->m_disableMoving = false;
  Input::SetTouches({Touch{0, {540, 960}, {-440, 0}, TouchPhase::Moved}});
  e.Step();
  EXPECT_NEAR(p.focus->transform()->position().x, x + 10, 1e-4);
}

}  // namespace
