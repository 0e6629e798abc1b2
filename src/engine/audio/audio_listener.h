#pragma once
#include "engine/core/component.h"

namespace engine::audio {

// The ears of the scene: nothing is heard while no listener is enabled.
class AudioListener : public Behaviour {
 public:
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::audio
