// 20 particle systems of 500 live particles each, advanced a frame at a time, against a plain loop over
// one flat array of the same 10,000 particles doing the same motion.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/anim/particle_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace {

using namespace engine;
constexpr int kSystems = 20;
constexpr int kPerSystem = 500;
constexpr int kFrames = 300;

template <typename F>
double NanosPerParticleFrame(F&& frame) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) frame();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(kFrames) * kSystems * kPerSystem);
}

}  // namespace

int main() {
  Log::SetFilter(LogType::Error);
  Engine eng({1.0 / 60.0, true});
  const float dt = 1.f / 60;
  std::vector<ParticleSystem*> systems;
  for (int i = 0; i < kSystems; ++i) {
    auto* p = SceneObject::Create("fx")->AddComponent<ParticleSystem>();
    p->maxParticles = kPerSystem;
    p->startLifetime = 1e6f;  // they live through the run: the count stays at the maximum
    p->bursts = {{0, kPerSystem}};
    p->rateOverTime = 0;
    p->gravityModifier = 0.1f;
    systems.push_back(p);
  }
  eng.Step();  // starts and fills them
  int live = 0;
  for (auto* p : systems) live += p->particleCount();

  std::vector<Particle> flat(size_t(kSystems) * kPerSystem);
  for (auto& q : flat) q.velocity = Vector3{0, 5, 0}, q.lifetime = 1e6f;
  const float fall = -9.81f * 0.1f * dt;
  auto plainFrame = [&] {
    for (size_t i = 0; i < flat.size();) {
      Particle& q = flat[i];
      q.age += dt;
      if (q.age >= q.lifetime) {
        q = flat.back();
        flat.pop_back();
        continue;
      }
      q.velocity.y += fall;
      q.position += q.velocity * dt;
      ++i;
    }
  };

  double ours = 1e18, plain = 1e18;
  for (int r = 0; r < 7; ++r) {
    plain = std::min(plain, NanosPerParticleFrame(plainFrame));
    ours = std::min(ours, NanosPerParticleFrame([dt] { ParticleSystem::AdvanceAll(dt); }));
  }
  std::printf("particles: %d systems x %d (%d live): ours %.2f ns/particle, flat array %.2f ns; "
              "ratio %.2f (target <= 1.50)\n", kSystems, kPerSystem, live, ours, plain, ours / plain);
  return 0;
}
