/*
 * Simulates particles and turns them into quads. Play resets a run and reserves its storage;
 * AdvanceAll then moves the systems in the running list by one frame. Within a frame a system
 * first ages and moves its live particles, then emits new ones, then checks whether it has
 * finished. Stop and Pause set flags that Advance reads later, so the stop action runs from
 * Advance and not from Stop itself.
 */
#include "engine/anim/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/running_list.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// Built on first use, so it exists however early another static object asks for it.
RunningList<ParticleSystem>& Running() {
  static RunningList<ParticleSystem> list;
  return list;
}

const DefaultHook kAdvanceHook{FramePhase::Animate, HookRank::Particles, "particles",
                               [] { ParticleSystem::AdvanceAll(Time::frameTime()); }};

constexpr float kGravity = -9.81f;

// Without children this reaches the one system given, not others on the same object. With
// children, inactive descendants are included. The systems are gathered before f runs on the first
// of them.
template <typename F>
void ForTree(ParticleSystem* root, bool withChildren, F&& f) {
  if (!withChildren) return f(*root);
  for (auto* p : ParticleSystem::InTree(root->sceneObject(), false)) f(*p);
}

// An inactive child cuts off its whole branch when activeOnly is set. The starting object itself
// is not tested.
void Collect(Transform* t, bool activeOnly, std::vector<ParticleSystem*>& out) {
  for (auto* p : t->sceneObject()->GetComponents<ParticleSystem>()) out.push_back(p);
  for (Transform* c : t->children())
    if (!activeOnly || c->sceneObject()->activeSelf()) Collect(c, activeOnly, out);
}

}  // namespace

std::vector<ParticleSystem*> ParticleSystem::InTree(SceneObject* root, bool activeDescendantsOnly) {
  std::vector<ParticleSystem*> out;
  if (root) Collect(root->transform(), activeDescendantsOnly, out);
  return out;
}

void ParticleSystem::Start() {
  // Children are left out because they have their own Start and their own playOnAwake.
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnEnable() {
  Running().Add(this);
}
// The particles and the play state are kept, so a system enabled again goes on where it was.
void ParticleSystem::OnDisable() { Running().Remove(this); }
void ParticleSystem::OnDestroy() { Running().Remove(this); }

void ParticleSystem::Play(bool withChildren) {
  ForTree(this, withChildren, [](ParticleSystem& p) {
    // A paused system carries on with its clock, particles and random sequence untouched; the
    // reset below is for a fresh start.
    if (p.paused_) {
      p.paused_ = false;
      p.playing_ = true;
      return;
    }
    if (p.playing_) return;
    p.playing_ = true;
    p.emitting_ = true;
    p.delayLeft_ = std::max(p.startDelay, 0.f);
    p.cycleTime_ = 0;
    p.emitDebt_ = 0;
    p.nextBurst_ = 0;
    // Advance walks the bursts with a single index and stops at the first that is not due, so they
    // must be in time order.
    std::stable_sort(p.bursts.begin(), p.bursts.end(), [](auto& a, auto& b) { return a.time < b.time; });
    // This generator treats a seed of 0 as 1, so without the added 1 the seeds 0 and 1 would give
    // the same run.
    p.random_.seed(p.randomSeed + 1);
    const size_t cap = static_cast<size_t>(std::max(p.maxParticles, 0));
    // reserve does not shrink a vector, so after maxParticles was lowered the old storage is
    // swapped away first.
    if (p.particles_.capacity() > cap) std::vector<Particle>().swap(p.particles_);
    p.particles_.reserve(cap);
  });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
  ForTree(this, withChildren, [behavior](ParticleSystem& p) {
    // playing_ stays set on a running system: Advance still has to age the remaining particles and
    // then call Stopped.
    p.emitting_ = false;
    p.paused_ = false;
    if (behavior == StopBehavior::StopEmittingAndClear) p.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForTree(this, withChildren, [](ParticleSystem& p) {
    // emitting_ is left alone, so Play knows after the pause whether to go on emitting.
    if (p.playing_) p.paused_ = true, p.playing_ = false;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(this, withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
  const size_t cap = static_cast<size_t>(std::max(maxParticles, 0));
  const Vector3 origin = transform()->position();
  const Vector3 dir = direction.sqrMagnitude() > 0 ? direction.normalized() : Vector3{0, 1, 0};
  std::uniform_real_distribution<float> spread(-0.5f, 0.5f);
  for (int i = 0; i < count && particles_.size() < cap; ++i) {
    Vector3 d = dir;
    if (spreadAngle != 0) {
      // The angle is spread evenly to both sides: a spreadAngle of 30 turns the direction by -15
      // to 15 degrees about the Z axis.
      const float a = spread(random_) * spreadAngle * 3.14159265f / 180.f;
      d = Vector3{dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a), dir.z};
    }
    Particle p;
    p.position = origin;
    p.velocity = d * startSpeed;
    p.lifetime = startLifetime > 0 ? startLifetime : 0;
    p.size = startSize;
    p.startColor = p.color = startColor;
    if (colorOverLifetimeEnabled) p.color = startColor * colorOverLifetime.Evaluate(0);
    particles_.push_back(p);
  }
}

void ParticleSystem::Advance(float dt) {
  if (!playing_) return;
  dt *= simulationSpeed;
  // The particles alive move on and age; the dead go (their order is not kept).
  const float fall = kGravity * gravityModifier * dt;
  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime - 1e-5f) {  // summed frame times fall a hair short
      // The last particle takes the free place and i stays, so the moved one is handled next.
      p = particles_.back();
      particles_.pop_back();
      continue;
    }
    // Velocity changes before position, so gravity already counts in this step: with a dt of 0.1
    // and a modifier of 1, the speed drops by 0.981 and the particle by 0.0981.
    p.velocity.y += fall;
    p.position += p.velocity * dt;
    if (colorOverLifetimeEnabled) p.color = p.startColor * colorOverLifetime.Evaluate(p.age / p.lifetime);
    ++i;
  }
  // Emission comes after the movement, so new particles are first drawn at age 0 in their starting
  // place.
  if (emitting_) {
    float step = dt;
    if (delayLeft_ > 0) {
      delayLeft_ -= step;
      // The part of the step beyond the delay is still used: with 0.1 left and a step of 0.25,
      // 0.15 goes to emission.
      step = delayLeft_ < 0 ? -delayLeft_ : 0;
      if (delayLeft_ < 0) delayLeft_ = 0;
    }
    // The step is cut at the cycle end so that bursts of the next cycle are not missed. With a
    // duration of 1, a cycle time of 0.9 and a step of 0.25, it runs 0.1, starts over and runs
    // 0.15.
    while (step > 0 && emitting_) {
      const float cycleLeft = duration - cycleTime_;
      const float run = std::min(step, std::max(cycleLeft, 0.f));
      const float end = cycleTime_ + run;
      for (; nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end + 1e-6f; ++nextBurst_)
        if (emissionEnabled) Emit(bursts[nextBurst_].count);
      if (emissionEnabled && rateOverTime > 0) {
        // Fractions carry over: at a rate of 10, a run of 0.25 adds 2.5, which emits 2 and keeps
        // 0.5, and the next such run emits 3.
        emitDebt_ += rateOverTime * run;
        const int n = static_cast<int>(std::floor(emitDebt_ + 1e-4f));
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
      }
      cycleTime_ = end;
      step -= run;
      if (cycleTime_ >= duration - 1e-6f) {
        // A zero duration ends here even when looping, since it would use up none of the step and
        // the loop would not end.
        if (loop && duration > 0) {
          cycleTime_ = 0;
          nextBurst_ = 0;
        } else {
          emitting_ = false;
        }
      }
      if (run <= 0 && step > 0 && !(loop && duration > 0)) break;
    }
  }
  if (!emitting_ && particles_.empty()) Stopped();
}

void ParticleSystem::Stopped() {
  // Cleared before the action, so a callback may call Play and start a new run.
  playing_ = false;
  switch (stopAction) {
    case StopAction::None: break;
    case StopAction::Disable: sceneObject()->SetActive(false); break;
    case StopAction::Destroy: Object::Destroy(sceneObject()); break;
    case StopAction::Callback:
      if (onStopped) {
        // A copy is called, so the callback may replace or clear onStopped while it runs.
        auto cb = onStopped;
        cb();
      } else {
        Log::Error("Particle system " + sceneObject()->name() + " stopped with the callback action but has no callback");
      }
      break;
  }
}

int ParticleSystem::AppendQuads(std::vector<ParticleVertex>& out) const {
  out.reserve(out.size() + particles_.size() * 4);
  for (const Particle& p : particles_) {
    // Corners lie half the size from the centre: a particle of size 2 at x = 0 reaches from -1 to
    // 1.
    const float h = p.size / 2;
    const Vector3& c = p.position;
    out.push_back({Vector3{c.x - h, c.y - h, c.z}, Vector2{0, 0}, p.color});
    out.push_back({Vector3{c.x + h, c.y - h, c.z}, Vector2{1, 0}, p.color});
    out.push_back({Vector3{c.x + h, c.y + h, c.z}, Vector2{1, 1}, p.color});
    out.push_back({Vector3{c.x - h, c.y + h, c.z}, Vector2{0, 1}, p.color});
  }
  return static_cast<int>(particles_.size());
}

void ParticleSystem::AdvanceAll(float dt) {
  Running().ForEach([&](ParticleSystem& item) { item.Advance(dt); });
}

}  // namespace engine
