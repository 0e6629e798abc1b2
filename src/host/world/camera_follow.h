#pragma once
// CameraFollow keeps the room camera behind its focus object at the camera offset, whose length is the
// zoom; pinch and wheel change it, scripts set it at once or over time, soft limits spring it back, and
// every change is told to the scripts. With an orthographic camera the distance also sets the
// orthographic size and the camera's own box.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"

namespace Game::Camera {

class CameraMove;

inline constexpr const char* TAG_CAMERA_ENTITY = "TAG_CAMERA_ENTITY";

class CameraFollow : public engine::Behaviour {
 public:
  bool m_EditMode = false;
  float m_moveSpeed = 5;
  bool m_KeepDir = true;
  bool m_KeepFocus = false;
  bool m_EnableLerp = false;
  engine::Ref<engine::Transform> m_entity;
  float m_ScalePCSpeed = 10;
  float m_ScaleMSpeed = 30;
  bool m_scaleEnabled = true;
  float scaleMinLimit = 10;
  float scaleMaxLimit = 40;
  float defineValue = 0;
  float m_curScaleMaxLimit = 40;
  float m_fadeLimit = 1;
  float OrthOffset = 20;
  float scaleVelocity = 0;
  float scaleSmoothTime = 0.3f;
  engine::Vector3 m_CurOffset{0, 0, 0};
  float m_distance = 0;
  std::array<engine::Vector3, 5> m_currentPoints{};
  std::function<void(float)> m_disCallback;
  float m_addDis = 0;
  float m_addEffcient = 20;
  engine::Vector2 m_lastPosition1{0, 0}, m_lastPosition2{0, 0};
  engine::Ref<CameraMove> m_cameraMove;
  engine::Ref<engine::Camera> m_mainCamera;
  engine::Ref<engine::BoxCollider2D> m_selfBoxCollider2D;
  float m_fingerValue = 0;
  bool m_mouseIsScrollWheel = false;
  float m_lastMouseScrollWheelValue = 0;

  bool EditMode() const { return m_EditMode; }
  void SetEditMode(bool on);
  engine::Transform* Entity() const { return m_entity.get(); }
  void SetEntity(engine::Transform* entity);
  bool ScaleEnabled() const { return m_scaleEnabled; }
  void SetScaleEnabled(bool on) { m_scaleEnabled = on; }
  engine::Vector3 Offset() const { return m_CurOffset; }
  void SetOffset(engine::Vector3 offset) { m_CurOffset = offset; }
  // The camera distance: the offset's length.
  float distance() const { return m_CurOffset.magnitude(); }

  void StartFollow();
  void SetDistance(float targetDis, const std::optional<std::string>& cmd);
  void SetDistanceSmooth(float targetDis, float time, const std::optional<std::string>& cmd);

  void Start() override;
  void Update() override;
  // The placement step, after all movement.
  void LateUpdate() override;
  void OnDestroy() override { m_disCallback = nullptr; }

 private:
  void Rescale(float newDistance);
  void InstallListener(const std::optional<std::string>& cmd);
  void SmoothZoom(float amount);
  void PinchStep();
  void WheelStep();
  bool Suppressed(float lastEnd, float newDistance) const;
  engine::Vector3 FocusSearch(engine::Vector3 p);
};

}  // namespace Game::Camera
