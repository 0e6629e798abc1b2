/*
 * Splits the follow work in two: Update changes the length of m_CurOffset, from a pending m_addDis
 * or else from pinch and wheel, and LateUpdate springs that length towards the limits and places
 * the camera at the focus position minus the offset. StartFollow measures the offset from the two
 * current positions, so it runs again when the focus object or edit mode is set. Scripts hear of
 * zooming through named events and through the one listener in m_disCallback.
 */
#include "host/world/camera_follow.h"

#include <cmath>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "host/world/camera_move.h"
#include "host/world/script_event.h"

namespace Game::Camera {

using engine::Input;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kMinDistance = 0.1f;
}  // namespace

void CameraFollow::SetEditMode(bool on) {
  m_EditMode = on;
  StartFollow();
}

// The old object is untagged before the new one is tagged, so passing the same object again leaves
// it tagged. FocusSearch recognises the focus by this tag.
void CameraFollow::SetEntity(engine::Transform* entity) {
  if (m_entity) m_entity->sceneObject()->SetTag("Untagged");
  m_entity = entity;
  if (entity) entity->sceneObject()->SetTag(TAG_CAMERA_ENTITY);
  StartFollow();
}

// Keeps the direction and changes the length: (0, 0, 5) rescaled to 10 becomes (0, 0, 10). An
// offset of almost no length has no usable direction and becomes zero, whatever distance is asked
// for.
void CameraFollow::Rescale(float newDistance) {
  Vector3 dir = m_CurOffset;
  const float len = dir.magnitude();
  dir = len > 1e-5f ? dir / len : Vector3{0, 0, 0};
  m_CurOffset = dir * newDistance;
}

void CameraFollow::StartFollow() {
  if (!m_entity) {
    engine::Log::Warning("camera follow entity is null");
    return;
  }
  if (auto* r = m_entity->sceneObject()->GetComponent<engine::Renderer>()) r->enabled = m_EditMode;
  engine::Transform* cam = transform();
  if (m_KeepDir && !m_EditMode) {
    m_entity->SetRotation(cam->rotation());
    // Overwrites the rotation just copied, so only the camera's yaw remains on the focus object.
    m_entity->SetEulerAngles({0, cam->eulerAngles().y, 0});
  }
  m_distance = Vector3::Distance(m_entity->position(), cam->position());
  m_CurOffset = m_entity->position() - cam->position();
}

void CameraFollow::Start() {
  m_EditMode = !engine::Application::IsPlaying();
  StartFollow();
  if (!m_entity) return;
  m_cameraMove = sceneObject()->GetComponentInChildren<CameraMove>(true);
  m_mainCamera = sceneObject()->GetComponent<engine::Camera>();
  m_selfBoxCollider2D = sceneObject()->GetComponent<engine::BoxCollider2D>();
  m_curScaleMaxLimit = scaleMaxLimit;
  defineValue = -transform()->position().z;
}

// An empty cmd keeps the earlier listener. The lambda owns a copy of the name because it outlives
// cmd: pinch and wheel call it too, until it is replaced or the component is destroyed.
void CameraFollow::InstallListener(const std::optional<std::string>& cmd) {
  if (!cmd) return;
  std::string name = *cmd;
  m_disCallback = [name](float d) { World::SendScriptEvent(name, d); };
}

void CameraFollow::Update() {
  const bool moving = Input::wheel() != 0 || (Input::touchCount() >= 1 && Input::GetTouch(0)->phase == TouchPhase::Moved);
  if (moving && m_cameraMove && m_cameraMove->CheckRaycastUIExisting()) return;
  if (m_addDis == 0) {
    if (m_scaleEnabled) {
      PinchStep();
      WheelStep();
    }
    return;
  }
  const float step = m_addEffcient * engine::Time::frameTime();
  if ((m_addDis > 0 && m_addDis < step) || (m_addDis < 0 && m_addDis > -step)) {
    // The last step goes only as far as the target.
    const float last = m_addDis;
    // Zeroed before the call, as SmoothZoom takes zero to mean the last step and only then calls
    // the listener. At 20 per second and a 0.05 s frame the step is 1, so a remaining 0.4 ends
    // here.
    m_addDis = 0;
    m_addEffcient = 20;
    SmoothZoom(last);
  } else {
    const float signedStep = m_addDis > 0 ? step : -step;
    m_addDis -= signedStep;
    SmoothZoom(signedStep);
  }
}

void CameraFollow::SmoothZoom(float amount) {
  const float d = std::max(distance() + amount, kMinDistance);
  if (m_addDis == 0 && m_disCallback) m_disCallback(d);
  Rescale(d);
  World::SendScriptEvent(std::string("MAIN_CAMERA_SCALE_TO_TARGET"), d);
}

// True when the last reported end lay exactly on a limit and the new distance is beyond that
// limit, so pushing on sends no more updates. With a maximum of 40 and a last end at 40, 41 is
// silent and 39 is told.
bool CameraFollow::Suppressed(float lastEnd, float d) const {
  return (lastEnd == scaleMinLimit && d < scaleMinLimit) || (lastEnd == scaleMaxLimit && d > scaleMaxLimit);
}

void CameraFollow::PinchStep() {
  if (Input::touchCount() < 2) {
    // Zero positions mean no earlier sample: the first frame with both fingers moving records them
    // and gives a change of 0.
    m_lastPosition1 = m_lastPosition2 = {0, 0};
    return;
  }
  const engine::Touch* t0 = Input::GetTouch(0);
  const engine::Touch* t1 = Input::GetTouch(1);
  if (t0->phase == TouchPhase::Moved && t1->phase == TouchPhase::Moved) {
    const Vector2 p0 = t0->position, p1 = t1->position;
    if (m_lastPosition1 == Vector2{0, 0} && m_lastPosition2 == Vector2{0, 0}) {
      m_lastPosition1 = p0;
      m_lastPosition2 = p1;
    }
    // Positive when the fingers close, which lengthens the distance: a gap going from 300 to 260
    // pixels at 160 dpi and speed 30 adds 40 / 160 * 30 = 7.5.
    const float change = (m_lastPosition1 - m_lastPosition2).magnitude() - (p0 - p1).magnitude();
    if (change == 0) return;
    const float d = std::max(distance() + change / EffectiveDpi() * m_ScaleMSpeed, kMinDistance);
    if (m_disCallback) m_disCallback(d);
    Rescale(d);
    m_lastPosition1 = p0;
    m_lastPosition2 = p1;
    if (!Suppressed(m_fingerValue, d)) World::SendScriptEvent(std::string("MAIN_CAMERA_SCALE_UPDATE"), d);
  } else if (t0->phase == TouchPhase::Ended || t1->phase == TouchPhase::Ended) {
    const float d = distance();
    if (d == m_fingerValue) return;
    World::SendScriptEvent(std::string("MAIN_CAMERA_SCALE_END"), d);
    m_fingerValue = d;
  }
}

void CameraFollow::WheelStep() {
  const float axis = Input::wheel();
  if (axis != 0) {
    const float d = std::max(distance() + axis * m_ScalePCSpeed, kMinDistance);
    if (m_disCallback) m_disCallback(d);
    Rescale(d);
    m_mouseIsScrollWheel = true;
    if (!Suppressed(m_lastMouseScrollWheelValue, d)) World::SendScriptEvent(std::string("MAIN_CAMERA_SCALE_UPDATE"), d);
  } else if (m_mouseIsScrollWheel) {
    // The first frame without wheel movement ends the scroll, which is reported once, unless the
    // distance equals the last reported end.
    m_mouseIsScrollWheel = false;
    const float d = distance();
    if (d == m_lastMouseScrollWheelValue) return;
    World::SendScriptEvent(std::string("MAIN_CAMERA_SCALE_END"), d);
    m_lastMouseScrollWheelValue = d;
  }
}

// Tries five points from p up to m_distance above it and returns the first whose ray towards the
// focus hits the tagged object; if none does, p is kept.
Vector3 CameraFollow::FocusSearch(Vector3 p) {
  const Vector3 top = p + Vector3::up * m_distance;
  m_currentPoints = {p, Vector3::Slerp(p, top, 0.25f), Vector3::Slerp(p, top, 0.5f), Vector3::Slerp(p, top, 0.75f), top};
  const Vector3 focus = m_entity->position();
  for (const Vector3& c : m_currentPoints) {
    const Vector3 dir = focus - c;
    if (dir.sqrMagnitude() == 0) continue;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(c, dir.normalized(), hit) && hit.collider &&
        hit.collider->sceneObject()->CompareTag(TAG_CAMERA_ENTITY))
      return c;
  }
  return p;
}

void CameraFollow::LateUpdate() {
  if (!m_entity || !engine::Application::IsPlaying()) return;
  // Moves the focus first, so the camera is placed from this frame's focus position.
  if (m_cameraMove) m_cameraMove->LateUpdateMove();
  if (m_EditMode) StartFollow();
  const bool ortho = m_mainCamera && m_mainCamera->orthographic;
  const float lower = ortho ? scaleMinLimit + OrthOffset : scaleMinLimit;
  const float upper = ortho ? m_curScaleMaxLimit + OrthOffset : scaleMaxLimit;
  const float dist = distance();
  const float excess = dist > upper ? upper - dist : (dist < lower ? lower - dist : 0.f);
  if (excess != 0) {
    const float b = m_fadeLimit;
    float start = dist, eased = excess;
    // An overshoot larger than m_fadeLimit is cut to it at once and only the rest is eased: at 45
    // with an upper limit of 40 and a fade of 1, easing runs from 41 to 40.
    if (excess > b) start = dist + excess - b, eased = b;
    else if (excess < -b) start = dist + excess + b, eased = -b;
    const float d = engine::Mathf::SmoothDamp(start, start + eased, scaleVelocity, scaleSmoothTime, engine::Mathf::Infinity,
                                              3 * engine::Time::unscaledFrameTime());
    Rescale(d);
  }
  engine::Transform* cam = transform();
  Vector3 target = m_entity->position() - m_CurOffset;
  if (m_KeepFocus) target = FocusSearch(target);
  const float oldZ = cam->position().z;
  if (m_EnableLerp) {
    const Vector3 cur = cam->position();
    target = cur + (target - cur) * engine::Mathf::Clamp01(engine::Time::frameTime() * m_moveSpeed);
  }
  cam->SetPosition(target);
  const bool zChanged = cam->position().z != oldZ;
  if (ortho) {
    const float s = Vector3::Distance(m_entity->position(), cam->position()) - OrthOffset;
    const engine::BoxCollider2D* room = m_cameraMove ? m_cameraMove->m_Bounds.get() : nullptr;
    if (room && (s / 0.9f > room->size.x || 2 * s > room->size.y)) {
      // The view would not fit the room, so the orthographic size stays as it was and s becomes
      // the zoom limit for the next frame.
      m_curScaleMaxLimit = s;
    } else {
      m_mainCamera->orthographicSize = s;
      if (m_selfBoxCollider2D) m_selfBoxCollider2D->size = {s / 0.9f, 2 * s};
      if (m_cameraMove) m_cameraMove->ReformCameraPos(true);
      m_curScaleMaxLimit = scaleMaxLimit;
      if (zChanged && m_cameraMove) m_cameraMove->CalculateScaleCameraScreenViewRect();
    }
  } else if (zChanged && m_cameraMove) {
    m_cameraMove->CalculateScaleCameraScreenViewRect();
  }
}

void CameraFollow::SetDistance(float targetDis, const std::optional<std::string>& cmd) {
  InstallListener(cmd);
  targetDis = std::max(targetDis, kMinDistance);
  engine::Log::InfoFormat("dis->{0}", targetDis);
  Rescale(targetDis);
  LateUpdate();
}

// Fixes the pace and leaves the steps to Update: from 20 to 30 in 2 s gives 5 per second. When the
// distance is already the target, the end event and then cmd are sent at once.
void CameraFollow::SetDistanceSmooth(float targetDis, float time, const std::optional<std::string>& cmd) {
  m_addDis = targetDis - distance();
  if (m_addDis == 0) {
    World::SendScriptEvent(std::string("MAIN_CAMERA_SCALE_END"), distance());
    if (!cmd) return;
    World::SendScriptEvent(*cmd, 0);
  }
  InstallListener(cmd);
  if (m_addDis == 0) return;
  if (!(time > 0)) {
    // No time to take: the whole change at once, instead of an infinite (or negative) speed.
    const float all = m_addDis;
    m_addDis = 0;
    m_addEffcient = 20;
    SmoothZoom(all);
    return;
  }
  m_addEffcient = std::fabs(m_addDis) / time;
}

}  // namespace Game::Camera
