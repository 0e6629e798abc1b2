#pragma once
// CameraShake jolts its object up and down for a while: every frame a whole factor from -2 to 3 times
// the magnitude, 0.05 world units each, from the rest position taken when the component was made.
#include "engine/core/component.h"
#include "engine/core/math/vector3.h"

namespace Game::Camera {

class CameraShake : public engine::Behaviour {
 public:
  float m_duration = 2;
  bool m_BisOnShake = false;
  float m_IyshakeLength = 0;
  engine::Ref<engine::Transform> m_TCamera;
  engine::Vector3 m_OldPos{0, 0, 0};
  float mtime = 0;
  float m_Magnitude = 1;

  void Shake(float duration, float magnitude = 1.0f);
  void Awake() override;
  void Update() override;
};

}  // namespace Game::Camera
