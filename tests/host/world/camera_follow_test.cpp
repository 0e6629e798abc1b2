// The room camera: wheel and pinch zoom with their events, soft limits that jump then ease, smooth changes
// that end on the target, the orthographic size from the distance, and the camera shake.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/math/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "host/world/camera_follow.h"
#include "host/world/camera_move.h"
#include "host/world/camera_shake.h"
#include "support/log_capture.h"
#include "script_events.h"

namespace {

using namespace engine;
using Game::Camera::CameraFollow;
using Game::Camera::CameraMove;
using Strings = std::vector<std::string>;

// The objects of one camera scene, so a test can reach each part without searching for it.
struct Rig {
  SceneObject* cameraObj;
  Camera* camera;
  CameraFollow* follow;
  CameraMove* move;
  SceneObject* focus;
  BoxCollider2D* room;
};

// A camera 30 units behind the focus at the origin, in a room 40 x 60.
Rig MakeRig(bool orthographic = false, float distance = 30) {
  // The camera's starting z is what sets the zoom: at -30, with the focus at the origin, the first
  // frame gives a follow distance of 30. Both camera components are pointed at the same focus.
  Rig r;
  r.focus = SceneObject::Create("focus");
  r.focus->AddComponent<BoxCollider2D>();
  SceneObject* roomObj = SceneObject::Create("room");
  r.room = roomObj->AddComponent<BoxCollider2D>();
  r.room->size = {40, 60};
  r.cameraObj = SceneObject::Create("camera");
  r.cameraObj->transform()->SetPosition({0, 0, -distance});
  r.camera = r.cameraObj->AddComponent<Camera>();
  r.camera->orthographic = orthographic;
  r.cameraObj->AddComponent<BoxCollider2D>();
  r.move = r.cameraObj->AddComponent<CameraMove>();
  r.move->m_entity = r.focus->transform();
  r.move->m_Bounds = r.room;
  r.follow = r.cameraObj->AddComponent<CameraFollow>();
  r.follow->m_entity = r.focus->transform();
  return r;
}

// One frame with the given wheel value. A frame with 0 after one with movement counts as the end
// of the zoom.
void Wheel(Engine& e, float axis) {
  Input::SetWheel(axis);
  e.Step();
}

// The fingers lie evenly on both sides of x 540, so only their distance changes: a spacing of 300
// puts them at 390 and 690.
void Pinch(Engine& e, float spacing, TouchPhase phase = TouchPhase::Moved) {
  Input::SetTouches({Touch{0, {540 - spacing / 2, 960}, {0, 0}, phase}, Touch{1, {540 + spacing / 2, 960}, {0, 0}, phase}});
  e.Step();
}

TEST(CameraFollowZoom, WheelStepsSendUpdatesThenOneEndAndLimitsJumpThenEase) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  Rig r = MakeRig();
  e.Step();
  EXPECT_FLOAT_EQ(r.follow->distance(), 30);
  EXPECT_TRUE(events.Take().empty());

  // The wheel value counts tenfold: 0.5 moves the distance from 30 to 35, and 0.8 further on takes
  // it from 35 to 43.
  Wheel(e, 0.5f);  // +5
  EXPECT_EQ(events.Take(), (Strings{"MAIN_CAMERA_SCALE_UPDATE=35.0000"}));
  EXPECT_NEAR(r.cameraObj->transform()->position().z, -35, 1e-4) << "the camera is placed behind the focus";
  Wheel(e, 0);
  EXPECT_EQ(events.Take(), (Strings{"MAIN_CAMERA_SCALE_END=35.0000"}));
  Wheel(e, 0);
  EXPECT_TRUE(events.Take().empty()) << "one end per wheel zoom";

  // Three past the upper limit of 40 with a band of 1: back by 2 at once, the last 1 eased.
  Wheel(e, 0.8f);  // 43
  const float first = r.follow->distance();
  EXPECT_GT(first, 40.f);
  EXPECT_LT(first, 41.f);
  float velocity = 0;
  // The expected value starts from 41, the limit plus the band, and eases towards 40 with three
  // frames' worth of time, 3/60 s, in a single step.
  EXPECT_NEAR(first, Mathf::SmoothDamp(41, 40, velocity, 0.3f, Mathf::Infinity, 3.f / 60), 1e-4)
      << "the easing moved within the band on the same frame";
  float previous = first;
  // 120 frames are two seconds, long against the smoothing time of 0.3, so the distance has to be
  // within 0.001 of the limit by the end. On the way it may not rise or fall below 40.
  for (int i = 0; i < 120; ++i) {
    Wheel(e, 0);
    const float d = r.follow->distance();
    EXPECT_LE(d, previous + 1e-6f);
    EXPECT_GE(d, 40.f) << "never past the limit";
    previous = d;
  }
  EXPECT_NEAR(previous, 40, 1e-3);
}

TEST(CameraFollowZoom, WheelUpdatesAreSuppressedBeyondALimitTheLastZoomEndedOn) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  Rig r = MakeRig(false, 10);
  // The field is set by hand to stand for an earlier zoom, which saves playing one through.
  r.follow->m_lastMouseScrollWheelValue = 10;  // the last wheel zoom ended exactly at scaleMinLimit
  e.Step();
  Wheel(e, -0.1f);  // 9: below the limit
  EXPECT_TRUE(events.Take().empty());
  Wheel(e, 0);
  EXPECT_EQ(events.Take().size(), 1u) << "the end is still told";
}

TEST(CameraFollowZoom, PinchClosingZoomsOutByInchesAndSameSpacingSendsNothing) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  Rig r = MakeRig();
  e.Step();
  // With no earlier spacing to compare, the first pinch frame just records 300.
  Pinch(e, 300);  // the pinch starts without a jump
  EXPECT_TRUE(events.Take().empty());
  Pinch(e, 300);
  EXPECT_TRUE(events.Take().empty()) << "same spacing";
  Pinch(e, 256);  // 44 px closer at 440 dpi = 0.1 inch x 30 = +3
  EXPECT_EQ(events.Take(), (Strings{"MAIN_CAMERA_SCALE_UPDATE=33.0000"}));
  Pinch(e, 256, TouchPhase::Ended);
  EXPECT_EQ(events.Take(), (Strings{"MAIN_CAMERA_SCALE_END=33.0000"}));
  EXPECT_FLOAT_EQ(r.follow->m_fingerValue, 33);
}

TEST(CameraFollowZoom, ADpiOfZeroDoesNotDivideByIt) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  Rig r = MakeRig();
  // The dpi is static state of Screen, so it is kept and put back before the checks.
  const float dpi = Screen::dpi();
  Screen::SetDpi(0);
  e.Step();
  Pinch(e, 300);
  // 30 + 30 would be 60. The upper limit pulls this back into its band, so the result is finite
  // and between 40 and 60.
  Pinch(e, 140);  // 160 px = 1 inch at the fallback density: +30, capped by the limit's spring
  Screen::SetDpi(dpi);
  const float d = r.follow->distance();
  EXPECT_TRUE(std::isfinite(d));
  EXPECT_GT(d, 40.f);
  EXPECT_LT(d, 60.f);
}

TEST(CameraFollowZoom, SmoothChangeEndsExactlyOnTheTargetAndCallsTheListenerOnce) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  Rig r = MakeRig(false, 25);
  e.Step();
  // From 25 to 35 in one second is 60 frames of 1/60 s. The test accepts 61 as well, since
  // rounding in the summed steps can cost one more.
  r.follow->SetDistanceSmooth(35, 1, std::string("ZOOMED"));
  int frames = 0;
  Strings all;
  // m_addDis is nonzero while a smooth change runs. The cap of 100 frames keeps a change that does
  // not end from hanging the test.
  while (r.follow->m_addDis != 0 && frames < 100) {
    e.Step();
    ++frames;
    for (auto& s : events.Take()) all.push_back(s);
  }
  EXPECT_GE(frames, 60);
  EXPECT_LE(frames, 61);
  EXPECT_FLOAT_EQ(r.follow->distance(), 35) << "ends exactly on the target";
  int toTarget = 0, zoomed = 0;
  for (auto& s : all) {
    // rfind with position 0 matches only at the start of the text, and the comparison adds 1 or 0.
    // One progress event is expected per frame, including the last.
    toTarget += s.rfind("MAIN_CAMERA_SCALE_TO_TARGET=", 0) == 0;
    zoomed += s.rfind("ZOOMED=", 0) == 0;
  }
  EXPECT_EQ(toTarget, frames);
  EXPECT_EQ(zoomed, 1);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], "ZOOMED=35.0000") << "the listener fires in the last frame, before its event";
  EXPECT_NEAR(r.cameraObj->transform()->position().z, -35, 1e-4);

  // Nothing to do: the end at once and the caller's event with the integer 0.
  r.follow->SetDistanceSmooth(r.follow->distance(), 1, std::string("AGAIN"));
  EXPECT_EQ(events.Take(), (Strings{"MAIN_CAMERA_SCALE_END=35.0000", "AGAIN=0"}));
  // No time: set at once, no infinite speed.
  r.follow->SetDistanceSmooth(20, 0, std::nullopt);
  EXPECT_FLOAT_EQ(r.follow->distance(), 20);
  EXPECT_EQ(r.follow->m_addDis, 0);
  // A negative time is handled like zero: the distance is set within the call.
  r.follow->SetDistanceSmooth(30, -2, std::nullopt);
  EXPECT_FLOAT_EQ(r.follow->distance(), 30);
}

TEST(CameraFollowZoom, SetDistanceRaisesZeroAndAZeroSmoothingTimeSetsTheLimit) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  hearth::test::LogCapture log;
  // The message looked for is an ordinary log line, so the filter is lowered for the test and put
  // back before the checks.
  const LogType filter = Log::Filter();
  Log::SetFilter(LogType::Log);
  Rig r = MakeRig();
  e.Step();
  r.follow->scaleSmoothTime = 0;
  // Zero is first raised to 0.1, which the log shows, and that is still below the lower limit of
  // 10. With no smoothing time the limit is applied inside the call, without a frame.
  r.follow->SetDistance(0, std::nullopt);
  bool logged = false;
  for (auto& [type, text] : log.lines()) logged = logged || text.rfind("dis->0.1", 0) == 0;
  // If the line is missing, the captured log is printed as failures to show what was written
  // instead.
  if (!logged)
    for (auto& [type, text] : log.lines()) ADD_FAILURE() << text;
  Log::SetFilter(filter);
  EXPECT_TRUE(logged);
  EXPECT_FLOAT_EQ(r.follow->distance(), 10) << "placed at once on the lower limit, with no smoothing time";
}

TEST(CameraFollowOrthographic, SizeAndBoxFollowTheDistance) {
  Engine e({1.0 / 60, true});
  hearth::test::ScriptEvents events;
  Rig r = MakeRig(true, 45);
  e.Step();
  EXPECT_FLOAT_EQ(r.camera->orthographicSize, 25);
  auto* box = r.cameraObj->GetComponent<BoxCollider2D>();
  // The box covers the view: its height is twice the orthographic size, 2 x 25 = 50, and its width
  // is 5/9 of that.
  EXPECT_NEAR(box->size.x, 27.7778f, 1e-3);
  EXPECT_NEAR(box->size.y, 50, 1e-4);
  // A room too small for the view: the size stays and the largest size drops to what fits.
  r.room->size = {20, 60};
  Wheel(e, 0);
  EXPECT_FLOAT_EQ(r.camera->orthographicSize, 25);
  EXPECT_FLOAT_EQ(r.follow->m_curScaleMaxLimit, 25);
}

TEST(CameraShakeTest, MovesOnAtMostFourFramesOfHalfASecond) {
  Engine e({1.0 / 60, true});
  SceneObject* o = SceneObject::Create("cam");
  o->transform()->SetPosition({1, 2, 3});
  auto* shake = o->AddComponent<Game::Camera::CameraShake>();
  // A fixed seed makes the random offsets the same on each run.
  Random::InitState(7);
  shake->Shake(0.5f);
  int moved = 0;
  for (int i = 0; i < 8; ++i) {
    const Vector3 before = o->transform()->position();
    e.Step();
    const Vector3 after = o->transform()->position();
    if (!after.Equals(before)) ++moved;
    EXPECT_FLOAT_EQ(after.x, 1);
    EXPECT_FLOAT_EQ(after.z, 3);
    // The offset from the starting height in steps of 0.05, which has to be a whole number from -2
    // to 3: a y of 2.1 gives 2. The small slack in the bounds is for float rounding.
    const float k = (after.y - 2) / 0.05f;
    EXPECT_NEAR(k, std::round(k), 1e-3);
    EXPECT_GE(k, -2.001f);
    EXPECT_LE(k, 3.001f);
    if (i == 4) {
      EXPECT_FALSE(shake->m_BisOnShake) << "stops on the fifth frame";
    }
  }
  // Fewer than four is allowed because two frames in a row can draw the same offset, and then the
  // camera does not move.
  EXPECT_LE(moved, 4);
  EXPECT_GE(moved, 1);
}

}  // namespace
