/*
 * Moves the focus object m_entity, from which CameraFollow, when there is one, places the camera.
 * Update picks one source of movement per frame, automatic scrolling before dragging and keys, and
 * sends it through MoveBy, which lets the focus pass the border by up to m_borderLimit. The
 * overshoot is noted in borderOffset, and LateUpdateMove draws the focus back over the following
 * frames once the drag is over. The limits come from m_MoveBounds, a copy of the room box taken in
 * Start or SetMoveBoxCollider, less the size of the focus box.
 */
#include "host/world/camera_move.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "host/script/event_trigger_listener.h"
#include "host/world/camera_follow.h"

namespace Game::Camera {

using engine::Bounds;
using engine::Input;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr int kUiLayer = 5;
// Below this the spring-back's last step lands on the border instead of halving on for ever.
constexpr float kBorderRest = 1e-3f;
}  // namespace

float EffectiveDpi() {
  const float dpi = engine::Screen::dpi();
  return dpi > 0 ? dpi : 160.f;
}

// Absolute scales keep the size positive on mirrored objects: a 4 by 2 box scaled by (-2, 3) gives
// 8 by 6. Rotation affects the centre but not the extents.
Bounds CameraMove::WorldBox(const engine::BoxCollider2D& box) {
  const engine::Transform* t = box.transform();
  const Vector3 c = t->TransformPoint(Vector3{box.offset.x, box.offset.y, 0});
  const Vector3 s = t->lossyScale();
  return Bounds::FromCenterSize(c, Vector3{std::fabs(box.size.x * s.x), std::fabs(box.size.y * s.y), 0});
}

void CameraMove::Awake() {
  if (engine::SceneObject* canvas = engine::SceneObject::FindWithTag(TAG_CANVAS_UI))
    m_Raycaster = canvas->GetComponent<engine::BaseRaycaster>();
}

void CameraMove::Start() {
  m_CameraFollow = sceneObject()->GetComponentInChildren<CameraFollow>(true);
  m_camera = sceneObject()->GetComponent<engine::Camera>();
  if (m_Bounds) m_MoveBounds = WorldBox(*m_Bounds);
  m_disableMoving = false;
  m_autoMoving = false;
  // Both drag speeds are derived once here, so a later change of m_speed reaches only KeyPan.
  m_MobileSpeed = m_speed;
  m_MouseSpeed = 10 * m_speed;
  m_normalBounds = m_Bounds;
  Awake();
  CalculateScaleCameraScreenViewRect();
}

engine::BoxCollider2D* CameraMove::EntityBox() {
  if (!m_entityBox && m_entity) m_entityBox = m_entity->sceneObject()->GetComponent<engine::BoxCollider2D>();
  return m_entityBox.get();
}

// The horizontal edges win in the corners: on a 1000 by 500 screen (150, 20) is Left, while (500,
// 40) is Up, since a y of up to 50 counts.
AutoMoveDirEnum CameraMove::ClassifyEdge(Vector2 p) {
  const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
  if (p.x <= 0.2f * w) return AutoMoveDirEnum::Left;
  if (p.x >= 0.8f * w) return AutoMoveDirEnum::Right;
  if (p.y <= 0.1f * h) return AutoMoveDirEnum::Up;
  if (p.y >= 0.9f * h) return AutoMoveDirEnum::Down;
  return AutoMoveDirEnum::None;
}

// The step is negated so that the view follows the finger: a step of (2, 0) moves the focus 2
// units against its own right axis.
void CameraMove::MoveBy(Vector2 step) {
  if (!m_entity) return;
  engine::Transform* t = m_entity.get();
  t->SetPosition(t->position() + t->up() * -step.y);
  t->SetPosition(t->position() + t->right() * -step.x);
  ReformCameraPos(true);
}

void CameraMove::Update() {
  if (m_autoMoving) {
    if (m_autoMoveObj) {
      if (m_camera) {
        const Vector3 s = m_camera->WorldToScreenPoint(m_autoMoveObj->transform()->position());
        m_autoMoveDir = ClassifyEdge(Vector2{s.x, s.y});
      }
    } else if (Input::touchCount() == 1) {
      m_autoMoveDir = ClassifyEdge(Input::GetTouch(0)->position);
    }
    // Scrolling at an edge takes the whole frame; away from the edges the direction is None and
    // dragging goes on below.
    if (m_autoMoveDir != AutoMoveDirEnum::None) {
      Vector2 unit{0, 0};
      switch (m_autoMoveDir) {
        case AutoMoveDirEnum::Up: unit = {0, 1}; break;
        case AutoMoveDirEnum::Down: unit = {0, -1}; break;
        case AutoMoveDirEnum::Left: unit = {1, 0}; break;
        case AutoMoveDirEnum::Right: unit = {-1, 0}; break;
        case AutoMoveDirEnum::None: break;
      }
      m_autoMoveOffset = unit * (engine::Time::frameTime() * m_autoMovingSpeed);
      MoveBy(m_autoMoveOffset);
      return;
    }
  } else {
    m_autoMoveDir = AutoMoveDirEnum::None;
  }
  if (!m_entity || m_disableMoving || Input::touchCount() == 0) return;
  if (Input::GetTouch(0)->phase == TouchPhase::Moved && CheckRaycastUIExisting()) return;
  // In the frame where the finger lifts, both drag tests fail and m_Draging is cleared, which
  // LateUpdateMove waits for before it springs back.
  m_Draging = TouchDrag();
  if (m_Draging) return;
  m_Draging = MouseDrag();
  if (!m_Draging) KeyPan();
}

bool CameraMove::TouchDrag() {
  if (Input::touchCount() != 1) return false;
  const engine::Touch* t = Input::GetTouch(0);
  if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
  MoveBy(t->deltaPosition * (m_MobileSpeed / EffectiveDpi()));
  return true;
}

bool CameraMove::MouseDrag() {
  // Reached only in frames with a touch that did not pan, so the no-touch condition never holds from the
  // input step; kept as the component defines it.
  const Vector2 mouse = Input::mousePosition();
  const Vector2 motion = mouse - m_lastMouse;
  m_lastMouse = mouse;
  if (!Input::GetMouseButton(0) || Input::GetMouseButton(1) || Input::touchCount() > 0) return false;
  MoveBy(motion * (m_MouseSpeed / EffectiveDpi()));
  return true;
}

void CameraMove::KeyPan() {
  const float d = m_speed * engine::Time::frameTime();
  Vector2 step{0, 0};
  if (Input::GetKey("w") || Input::GetKey("up")) step.y -= d;
  if (Input::GetKey("s") || Input::GetKey("down")) step.y += d;
  if (Input::GetKey("a") || Input::GetKey("left")) step.x += d;
  if (Input::GetKey("d") || Input::GetKey("right")) step.x -= d;
  if (step.x != 0 || step.y != 0) MoveBy(step);
}

Bounds CameraMove::GetMoveLimitBounds() {
  Vector3 size = m_MoveBounds.size();
  // The range is for the centre of the focus: a room 40 wide and a focus box 16 wide leave 24, so
  // 12 to either side. Without a focus box the whole room is the range.
  if (engine::BoxCollider2D* box = EntityBox()) size = size - WorldBox(*box).size();
  // A view larger than the room: the ends swap, so the focus moves by half the difference either way.
  size = Vector3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
  bounds = Bounds::FromCenterSize(m_MoveBounds.center, size);
  return bounds;
}

// A drag is allowed the full m_borderLimit. Otherwise the allowance is a fraction of the
// overshoot, so repeated calls shrink it: at 16 with a max of 12 and a divisor of 2 the overshoot
// goes 4, 2, 1 and so on, until an allowance below kBorderRest becomes 0.
float CameraMove::BorderAllowance(bool onDraging, float max, float min, float value) {
  if (onDraging) return m_borderLimit;
  float overshoot;
  if (value > max) overshoot = value - max;
  else if (value < min) overshoot = min - value;
  else return 0;
  // A divisor at or below 1 would never shrink the overshoot: it springs back as with the default.
  const float divisor = m_borderSpeed > 1 ? m_borderSpeed : 2.f;
  const float allowance = overshoot / divisor;
  if (allowance < kBorderRest) return 0;
  return std::clamp(allowance, 0.f, m_borderLimit);
}

float CameraMove::CalculateBorderEffect(bool onDraging, float max, float min, float value) {
  if (!onDraging && value <= max && value >= min) return 0;
  const float a = BorderAllowance(onDraging, max, min, value);
  // A value above zero tells LateUpdateMove that a spring-back is pending.
  borderOffset = std::max(borderOffset, a);
  return a;
}

void CameraMove::ReformCameraPos(bool onDraging) {
  if (!m_entity) return;
  const Bounds r = GetMoveLimitBounds();
  Vector3 p = m_entity->position();
  const Vector3 lo = r.min(), hi = r.max();
  float ax = 0, ay = 0;
  if (m_borderLimit > 0 && (p.x < lo.x || p.x > hi.x)) ax = CalculateBorderEffect(onDraging, hi.x, lo.x, p.x);
  if (m_borderLimit > 0 && (p.y < lo.y || p.y > hi.y)) ay = CalculateBorderEffect(onDraging, hi.y, lo.y, p.y);
  // std::clamp needs a low end not above the high one, which holds because the range size is made
  // non-negative.
  const Vector3 np{std::clamp(p.x, lo.x - ax, hi.x + ax), std::clamp(p.y, lo.y - ay, hi.y + ay), p.z};
  if (!np.Equals(p)) m_entity->SetPosition(np);
}

void CameraMove::LateUpdateMove() {
  if (!m_entity) return;
  // A follower overrides panning and border alike, as its position is copied without a clamp.
  if (m_follower) {
    m_entity->SetPosition(m_follower->position());
    return;
  }
  if (m_Draging || borderOffset <= 0) return;
  const Bounds r = GetMoveLimitBounds();
  const Vector3 p = m_entity->position(), lo = r.min(), hi = r.max();
  const bool outside = p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y;
  if (m_borderLimit > 0 && outside) ReformCameraPos(false);
  else borderOffset = 0;
}

void CameraMove::LateUpdate() {
  // CameraFollow calls LateUpdateMove itself before placing the camera, so the test avoids a
  // second run in the same frame.
  if (!m_CameraFollow) LateUpdateMove();
}

// A null box clears m_Bounds but leaves m_MoveBounds, so the last limits stay in force.
void CameraMove::SetMoveBoxCollider(engine::BoxCollider2D* bc) {
  m_Bounds = bc;
  if (bc) m_MoveBounds = WorldBox(*bc);
}

// Works on the room box noted in Start, whichever box is current now, and makes it current again
// so that the limits are taken from the new size.
void CameraMove::ReflashBoxBounds(Vector3 center, float length, float width) {
  if (!m_normalBounds) return;
  m_normalBounds->SetEnabled(false);
  m_normalBounds->transform()->SetLocalPosition(center);
  m_normalBounds->size = {length, width};
  m_normalBounds->SetEnabled(true);
  SetMoveBoxCollider(m_normalBounds.get());
}

void CameraMove::CalculateScaleCameraScreenViewRect() {
  engine::BoxCollider2D* box = EntityBox();
  if (!box || !m_camera || !m_entity) return;
  const float d = Vector3::Distance(m_camera->transform()->position(), m_entity->position());
  // Height of the view at the focus distance: with d at 10 and a field of 90 degrees it is 2 * 10
  // * tan 45 = 20, and an aspect of 1.5 makes the width 30.
  const float h = 2 * d * std::tan(m_camera->fieldOfView * 0.5f * engine::Mathf::Deg2Rad);
  box->size = {m_camera->aspect() * h, h};
}

// Judges the first touch only. A selected object on the UI layer, or one whose listener reports a
// drag, settles it; otherwise the frontmost hit of the canvas raycaster must be on the UI layer.
bool CameraMove::CheckRaycastUIExisting() {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es || Input::touchCount() == 0) return false;
  const engine::Touch* touch = Input::GetTouch(0);
  if (!es->IsPointerOverObject(touch->fingerId)) return false;
  if (engine::SceneObject* selected = es->currentSelectedObject()) {
    if (selected->layer() == kUiLayer) return true;
    if (auto* l = selected->GetComponent<Common::Utils::EventTriggerListener>(); l && l->OnDraging()) return true;
  }
  if (!m_Raycaster) return false;
  engine::PointerEventData data(es);
  data.pointerId = touch->fingerId;
  data.position = touch->position;
  std::vector<engine::RaycastResult> hits;
  m_Raycaster->Raycast(data, hits);
  std::stable_sort(hits.begin(), hits.end(), engine::RaycastComesFirst);
  return !hits.empty() && hits.front().sceneObject && hits.front().sceneObject->layer() == kUiLayer;
}

}  // namespace Game::Camera
