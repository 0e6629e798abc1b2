/*
 * Shake arms the timer, and Update moves the object along the up axis once per frame until the
 * timer runs out.
 */
#include "host/world/camera_shake.h"

#include "engine/core/math/random.h"
#include "engine/core/transform.h"

namespace Game::Camera {

void CameraShake::Awake() {
  m_TCamera = transform();
  m_OldPos = transform()->position();
}

void CameraShake::Shake(float duration, float magnitude) {
  mtime = 0;
  m_Magnitude = magnitude;
  m_duration = duration;
  m_BisOnShake = true;
}

void CameraShake::Update() {
  if (!m_BisOnShake) return;
  // The timer counts updates, not seconds: a duration of 2 lasts about 20 of them.
  mtime += 0.1f;
  if (mtime >= m_duration) {
    m_BisOnShake = false;
    return;
  }
  m_IyshakeLength = m_Magnitude * static_cast<float>(engine::Random::Range(-2, 4));
  if (m_IyshakeLength == 0 || !m_TCamera) return;
  m_TCamera->SetPosition(m_OldPos + engine::Vector3::up * (0.05f * m_IyshakeLength));
}

}  // namespace Game::Camera
