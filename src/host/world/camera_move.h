#pragma once
// CameraMove pans the room view: it moves the camera's focus object against a dragging finger, scrolls
// by itself near the screen edges while something is dragged, keeps the focus inside the room with an
// elastic border, and can chain the focus to a follower. It also answers whether the pointer is over the
// UI and sizes the focus box to the visible rectangle, for CameraFollow.
#include "engine/core/component.h"
#include "engine/core/math/bounds.h"
#include "engine/core/math/vector2.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"
#include "engine/ui/base_raycaster.h"

namespace Game::Camera {

class CameraFollow;

enum class AutoMoveDirEnum { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

inline constexpr const char* TAG_CANVAS_UI = "TAG_CANVAS_UI";

class CameraMove : public engine::Behaviour {
 public:
  float m_speed = 10;
  engine::Ref<engine::Transform> m_entity;
  engine::Ref<engine::BoxCollider2D> m_entityBox;
  engine::Ref<engine::Transform> m_follower;
  engine::Ref<engine::BoxCollider2D> m_Bounds;
  engine::Ref<engine::BoxCollider2D> m_normalBounds;
  engine::Ref<CameraFollow> m_CameraFollow;
  engine::Ref<engine::Camera> m_camera;
  bool m_Draging = false;
  engine::Bounds m_MoveBounds;
  float m_MobileSpeed = 10;
  float m_MouseSpeed = 100;
  bool m_disableMoving = false;
  float m_autoMovingSpeed = 10;
  engine::Ref<engine::SceneObject> m_autoMoveObj;
  bool m_autoMoving = false;
  AutoMoveDirEnum m_autoMoveDir = AutoMoveDirEnum::None;
  engine::Vector2 m_autoMoveOffset{0, 0};
  engine::Ref<engine::BaseRaycaster> m_Raycaster;
  float m_borderLimit = 5;
  float m_borderSpeed = 2;
  float borderOffset = 0;
  engine::Bounds bounds;

  void ClearMoveObj() { m_autoMoveObj = nullptr; }
  void LateUpdateMove();
  float CalculateBorderEffect(bool onDraging, float max, float min, float value);
  engine::Bounds GetMoveLimitBounds();
  void ReformCameraPos(bool onDraging);
  void SetMoveBoxCollider(engine::BoxCollider2D* bc);
  void ReflashBoxBounds(engine::Vector3 center, float length, float width);
  void CalculateScaleCameraScreenViewRect();
  bool CheckRaycastUIExisting();

  // The edge a screen point is near (first match: left, right, bottom, top).
  static AutoMoveDirEnum ClassifyEdge(engine::Vector2 screen);
  // The world box of a 2D box collider (z extent 0).
  static engine::Bounds WorldBox(const engine::BoxCollider2D& box);

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void MoveBy(engine::Vector2 step);
  bool TouchDrag();
  bool MouseDrag();
  void KeyPan();
  float BorderAllowance(bool onDraging, float max, float min, float value);
  engine::BoxCollider2D* EntityBox();
  engine::Vector2 m_lastMouse{0, 0};
};

// Screen dots per inch for turning finger movement into world units; a screen that reports no density
// counts as 160 (the baseline density) rather than dividing by zero.
float EffectiveDpi();

}  // namespace Game::Camera
