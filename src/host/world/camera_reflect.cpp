// The room camera for scripts and templates: Game.Camera.CameraFollow, Game.Camera.CameraMove,
// Game.Camera.CameraShake and Game.Camera.AutoMoveDirEnum.
#include <optional>

#include "engine/core/transform.h"
#include "engine/lua/bind.h"
#include "host/world/camera_follow.h"
#include "host/world/camera_move.h"
#include "host/world/camera_shake.h"

namespace Game::Camera {
namespace {

using engine::Ref;
using engine::Transform;

Transform* EntityOf(CameraFollow& c) { return c.Entity(); }
// Goes through SetEntity rather than the field, so the tag moves to the new object and the offset
// is measured again.
void SetEntityOf(CameraFollow& c, Transform* t) { c.SetEntity(t); }
// An empty cmd leaves the listener of an earlier call in place. The camera is placed before this
// returns, since the member runs LateUpdate itself.
void SetDistance(CameraFollow& c, float d, std::optional<std::string> cmd) { c.SetDistance(d, cmd); }
// A time of zero or less makes the whole change in this call; otherwise it is spread over the
// coming Update calls.
void SetDistanceSmooth(CameraFollow& c, float d, float time, std::optional<std::string> cmd) {
  c.SetDistanceSmooth(d, time, cmd);
}
// Bound without a setter: scripts change the distance through SetDistance, SetDistanceSmooth or
// the Offset property.
float Distance(CameraFollow& c) { return c.distance(); }


Transform* MoveEntity(CameraMove& m) { return m.m_entity.get(); }
// Stores the reference and nothing more; unlike the Entity of CameraFollow, it neither tags the
// object nor measures an offset.
void SetMoveEntity(CameraMove& m, Transform* t) { m.m_entity = t; }
Transform* Follower(CameraMove& m) { return m.m_follower.get(); }
// While set, the focus is put on this transform in each LateUpdateMove; null gives the focus back
// to panning.
void SetFollower(CameraMove& m, Transform* t) { m.m_follower = t; }
engine::BoxCollider2D* BoundsBox(CameraMove& m) { return m.m_Bounds.get(); }
// Swaps the collider alone. The pan limits are read from m_MoveBounds, which this leaves as it
// was, while CameraFollow reads the size of the new box for its room test.
void SetBoundsBox(CameraMove& m, engine::BoxCollider2D* b) { m.m_Bounds = b; }
engine::SceneObject* AutoMoveObj(CameraMove& m) { return m.m_autoMoveObj.get(); }
// With an object set, its screen position picks the scroll edge; with null, a single finger does.
void SetAutoMoveObj(CameraMove& m, engine::SceneObject* o) { m.m_autoMoveObj = o; }
bool DisableMoving(CameraMove& m) { return m.m_disableMoving; }
// Stops dragging and keys but not automatic scrolling, which Update handles earlier. Start resets
// it to false, so a value set before Start is lost.
void SetDisableMoving(CameraMove& m, bool v) { m.m_disableMoving = v; }
float AutoMovingSpeed(CameraMove& m) { return m.m_autoMovingSpeed; }
// In units per second, as Update multiplies it by the frame time: 10 with a 0.02 s frame moves the
// focus 0.2.
void SetAutoMovingSpeed(CameraMove& m, float v) { m.m_autoMovingSpeed = v; }
bool AutoMoving(CameraMove& m) { return m.m_autoMoving; }
// After switching off, the direction keeps its last value until the next Update sets it to None.
void SetAutoMoving(CameraMove& m, bool v) { m.m_autoMoving = v; }
engine::BaseRaycaster* RaycasterOf(CameraMove& m) { return m.m_Raycaster.get(); }
// The number matches the AutoMoveDirEnum table registered below, so both must change together with
// the C++ enum.
int AutoMoveDir(CameraMove& m) { return static_cast<int>(m.m_autoMoveDir); }
// Returns a copy, so changing the result does not move the limits.
engine::Bounds MoveBounds(CameraMove& m) { return m.m_MoveBounds; }
// Computed afresh on each call from the room and focus boxes, and also stored in the member
// bounds.
engine::Bounds LimitBounds(CameraMove& m) { return m.GetMoveLimitBounds(); }
// Refuses null, which the member itself would accept by dropping the box while keeping its old
// limits.
void SetMoveBox(CameraMove& m, engine::BoxCollider2D* b) {
  if (!b) throw std::invalid_argument("SetMoveBoxCollider: bc is nil");
  m.SetMoveBoxCollider(b);
}
// An absent magnitude counts as 1.
void Shake(CameraShake& s, float duration, std::optional<float> magnitude) { s.Shake(duration, magnitude.value_or(1.f)); }

}  // namespace

// The strings are the names scripts use, so renaming one breaks its callers even if the C++ still
// builds. Entries made with field reach the member directly and run no setter: writing a nonzero
// m_addDis, for instance, makes Update start a smooth zoom at the current m_addEffcient, without
// the pace calculation of SetDistanceSmooth. Entries made with property and a single function have
// no setter here.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<CameraFollow>("Game.Camera.CameraFollow")
      .base<engine::Behaviour>()
      .property<&CameraFollow::EditMode, &CameraFollow::SetEditMode>("EditMode")
      .property<&EntityOf, &SetEntityOf>("Entity")
      .property<&CameraFollow::ScaleEnabled, &CameraFollow::SetScaleEnabled>("ScaleEnabled")
      .property<&CameraFollow::Offset, &CameraFollow::SetOffset>("Offset")
      .property<&Distance>("distance")
      .field<&CameraFollow::m_moveSpeed>("m_moveSpeed")
      .field<&CameraFollow::m_KeepDir>("m_KeepDir")
      .field<&CameraFollow::m_KeepFocus>("m_KeepFocus")
      .field<&CameraFollow::m_EnableLerp>("m_EnableLerp")
      .field<&CameraFollow::m_ScalePCSpeed>("m_ScalePCSpeed")
      .field<&CameraFollow::m_ScaleMSpeed>("m_ScaleMSpeed")
      .field<&CameraFollow::scaleMinLimit>("scaleMinLimit")
      .field<&CameraFollow::scaleMaxLimit>("scaleMaxLimit")
      .field<&CameraFollow::defineValue>("defineValue")
      .field<&CameraFollow::m_curScaleMaxLimit>("m_curScaleMaxLimit")
      .field<&CameraFollow::m_fadeLimit>("m_fadeLimit")
      .field<&CameraFollow::OrthOffset>("OrthOffset")
      .field<&CameraFollow::scaleVelocity>("scaleVelocity")
      .field<&CameraFollow::scaleSmoothTime>("scaleSmoothTime")
      .field<&CameraFollow::m_addDis>("m_addDis")
      .field<&CameraFollow::m_addEffcient>("m_addEffcient")
      .field<&CameraFollow::m_fingerValue>("m_fingerValue")
      .field<&CameraFollow::m_lastMouseScrollWheelValue>("m_lastMouseScrollWheelValue")
      .method<&CameraFollow::StartFollow>("StartFollow")
      .method<&SetDistance>("SetDistance")
      .method<&SetDistanceSmooth>("SetDistanceSmooth");
  ClassBuilder<CameraMove>("Game.Camera.CameraMove")
      .base<engine::Behaviour>()
      .property<&MoveEntity, &SetMoveEntity>("Entity")
      .property<&Follower, &SetFollower>("Follower")
      .property<&DisableMoving, &SetDisableMoving>("DisableMoving")
      .property<&AutoMovingSpeed, &SetAutoMovingSpeed>("AutoMovingSpeed")
      .property<&AutoMoveObj, &SetAutoMoveObj>("AutoMoveObj")
      .property<&AutoMoving, &SetAutoMoving>("AutoMoving")
      .property<&RaycasterOf>("Raycaster")
      .property<&BoundsBox, &SetBoundsBox>("m_Bounds")
      .property<&AutoMoveDir>("m_autoMoveDir")
      .property<&MoveBounds>("m_MoveBounds")
      .field<&CameraMove::m_speed>("m_speed")
      .field<&CameraMove::m_borderLimit>("m_borderLimit")
      .field<&CameraMove::m_borderSpeed>("m_borderSpeed")
      .field<&CameraMove::borderOffset>("borderOffset")
      .field<&CameraMove::m_Draging>("m_Draging")
      .method<&CameraMove::ClearMoveObj>("ClearMoveObj")
      .method<&CameraMove::LateUpdateMove>("LateUpdateMove")
      .method<&CameraMove::CalculateBorderEffect>("CalculateBorderEffect")
      .method<&LimitBounds>("GetMoveLimitBounds")
      .method<&CameraMove::ReformCameraPos>("ReformCameraPos")
      .method<&SetMoveBox>("SetMoveBoxCollider")
      .method<&CameraMove::ReflashBoxBounds>("ReflashBoxBounds")
      .method<&CameraMove::CalculateScaleCameraScreenViewRect>("CalculateScaleCameraScreenViewRect")
      .method<&CameraMove::CheckRaycastUIExisting>("CheckRaycastUIExisting")
      .enumeration("AutoMoveDirEnum", {{"None", 0}, {"Up", 1}, {"Down", 2}, {"Left", 3}, {"Right", 4}});
  ClassBuilder<CameraShake>("Game.Camera.CameraShake")
      .base<engine::Behaviour>()
      .field<&CameraShake::m_duration>("m_duration")
      .field<&CameraShake::m_BisOnShake>("m_BisOnShake")
      .field<&CameraShake::m_IyshakeLength>("m_IyshakeLength")
      .field<&CameraShake::m_OldPos>("m_OldPos")
      .field<&CameraShake::mtime>("mtime")
      .field<&CameraShake::m_Magnitude>("m_Magnitude")
      .method<&Shake>("Shake");
}

}  // namespace Game::Camera
