#pragma once
// Plays an object's particle effect once or with a callback, notices its first particles, and tells
// the effect's length.
#include <functional>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class ParticleSystem;
}

namespace Common::Utils {

class ParticleController : public engine::Behaviour {
 public:
  using Callback = std::function<void()>;
  std::vector<Callback> callback;  // called when the particle system stops with the calling-back action
  std::vector<Callback> onSpawn;   // called once when new particles appear, then cleared
  int _numberOfParticles = 0;

  void StartPlayingParticle();
  void DisableParticle();
  void PlayOnce();
  void PlayWithAction(Callback cb);
  void AddEndCallback(Callback cb);
  void AddStartCallback(Callback cb);
  // Seconds; -1 when a system of the effect loops.
  float GetLength();

  void Update() override;

 private:
  engine::ParticleSystem* System() const;
};

}  // namespace Common::Utils
