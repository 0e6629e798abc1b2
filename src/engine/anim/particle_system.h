#pragma once
// A particle system: emits particles from its object's position (by rate over time and by bursts),
// moves them in world space under their start speed and gravity, colours them by a gradient over their
// lifetime, and stops when it has finished emitting and its last particle has died. Advanced at frame
// step 5 by the scaled frame time. It never holds more than `maxParticles` particles: the storage is
// reserved once, at play, and emissions beyond it are dropped. Randomness comes from `randomSeed`, so
// a run repeats exactly.
#include <functional>
#include <random>
#include <vector>

#include "engine/anim/gradient.h"
#include "engine/core/component.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"

namespace engine {

struct ParticleBurst {
  float time = 0;  // seconds into each cycle
  int count = 0;
};

struct Particle {
  Vector3 position;
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color startColor;
  Color color;
};

// One corner of a particle's quad, for a drawable: corners in the order bottom-left, bottom-right,
// top-right, top-left, on the XY plane around the particle.
struct ParticleVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
};

class ParticleSystem : public Behaviour {
 public:
  enum class StopAction { None = 0, Disable = 1, Destroy = 2, Callback = 3 };
  enum class StopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };

  // Main settings.
  float duration = 5;
  bool loop = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  float gravityModifier = 0;  // times the world's gravity, (0, -9.81, 0)
  int maxParticles = 1000;
  bool playOnAwake = true;
  float simulationSpeed = 1;
  StopAction stopAction = StopAction::None;
  unsigned randomSeed = 0;
  // Emission.
  bool emissionEnabled = true;
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  // Direction of emission and the spread around it (degrees, in the XY plane); 0 is straight along it.
  Vector3 direction{0, 1, 0};
  float spreadAngle = 0;
  // Colour over lifetime: the start colour times the gradient at the particle's age / lifetime.
  bool colorOverLifetimeEnabled = false;
  Gradient colorOverLifetime;

  // What the callback stop action calls (a listener of the system's stop).
  std::function<void()> onStopped;

  // Play, with the particle systems of the descendants too.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  bool isPaused() const { return paused_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle (the delay excluded).
  float time() const { return cycleTime_; }
  const std::vector<Particle>& particles() const { return particles_; }
  size_t capacity() const { return particles_.capacity(); }

  // Appends four vertices per live particle (see ParticleVertex); returns how many particles.
  int AppendQuads(std::vector<ParticleVertex>& out) const;

  // The systems on `root` and below, parents first (only below active children when asked).
  static std::vector<ParticleSystem*> InTree(SceneObject* root, bool activeDescendantsOnly);

  // Plays when `playOnAwake` is set, once its fields are in place.
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Advance(float dt);
  // Frame step 5 for every enabled particle system.
  static void AdvanceAll(float dt);

 private:
  void Emit(int count);
  void Stopped();
  std::vector<Particle> particles_;
  std::minstd_rand random_;
  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  float delayLeft_ = 0;
  float cycleTime_ = 0;
  float emitDebt_ = 0;
  size_t nextBurst_ = 0;
};

}  // namespace engine
