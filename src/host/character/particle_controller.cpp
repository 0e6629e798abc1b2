/*
 * Plays the particle system on the controller's own scene object and reports when it stops and
 * when particles appear. The end is reported through the system's stop callback, which must be
 * registered before play starts; the beginning is found by comparing the particle count from frame
 * to frame in Update.
 */
#include "host/character/particle_controller.h"

#include <algorithm>

#include "engine/anim/particle_system.h"
#include "engine/core/scene_object.h"

namespace Common::Utils {

engine::ParticleSystem* ParticleController::System() const {
  return sceneObject()->GetComponent<engine::ParticleSystem>();
}

void ParticleController::StartPlayingParticle() {
  sceneObject()->SetActive(true);
  if (auto* ps = System()) ps->Play(true);
}

void ParticleController::DisableParticle() { sceneObject()->SetActive(false); }

void ParticleController::PlayOnce() {
  engine::Ref<ParticleController> self(this);
  // The callback holds a Ref instead of the raw pointer, since the system may stop after this
  // component is gone.
  AddEndCallback([self] {
    if (auto* c = self.get()) c->DisableParticle();
  });
  StartPlayingParticle();
}

void ParticleController::PlayWithAction(Callback cb) {
  AddEndCallback(std::move(cb));
  StartPlayingParticle();
}

void ParticleController::AddEndCallback(Callback cb) {
  auto* ps = System();
  if (!ps) return;
  ps->stopAction = engine::ParticleSystem::StopAction::Callback;
  ps->loop = false;
  callback.clear();
  if (cb) callback.push_back(std::move(cb));
  engine::Ref<ParticleController> self(this);
  ps->onStopped = [self] {
    auto* c = self.get();
    if (!c) return;
    // Walks a copy, because a callback may register a new end callback and so clear the list being
    // walked.
    for (auto cbs = c->callback; auto& f : cbs)
      if (f) f();
  };
}

void ParticleController::AddStartCallback(Callback cb) {
  onSpawn.clear();
  if (cb) onSpawn.push_back(std::move(cb));
}

float ParticleController::GetLength() {
  float length = 0;
  for (auto* ps : engine::ParticleSystem::InTree(sceneObject(), true)) {
    // Skipped before the loop test, so a looping system that emits nothing does not force -1.
    if (!ps->emissionEnabled) continue;
    if (ps->loop) return -1;
    // With delay 0.5, duration 2 and lifetime 3 the system counts 3.5; without a rate over time
    // the duration is ignored.
    const float life = ps->rateOverTime <= 0 ? ps->startLifetime : std::max(ps->duration, ps->startLifetime);
    length = std::max(length, ps->startDelay + life);
  }
  return length;
}

void ParticleController::Update() {
  auto* ps = System();
  const int count = ps ? ps->particleCount() : 0;
  if (count > _numberOfParticles && !onSpawn.empty()) {
    // Emptied before the calls, so a callback can register the next start callback without losing
    // it.
    auto once = std::move(onSpawn);
    onSpawn.clear();
    for (auto& f : once)
      if (f) f();
  }
  _numberOfParticles = count;
}

}  // namespace Common::Utils
