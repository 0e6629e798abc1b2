#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine::tween {

Tween::Tween(float duration) : duration_(duration > 0 ? duration : 0) {}

Tween& Tween::SetLoops(int loops, LoopType type) {
  loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  target_ = Ref<Object>(target);
  hasTarget_ = target != nullptr;
  auto* c = dynamic_cast<const Component*>(target);
  holder_ = Ref<Object>(c ? c->sceneObject() : nullptr);
  hasHolder_ = holder_.get() != nullptr;
  return *this;
}

bool Tween::TargetIs(const Object* o) const {
  Object* t = target_.get();
  if (!t || !o) return false;
  return t == o || (hasHolder_ && holder_.get() == o);
}

float Tween::fullDuration() const {
  if (duration_ <= 0) return 0;
  if (loops_ < 0) return std::numeric_limits<float>::infinity();
  return duration_ * static_cast<float>(loops_);
}

float Tween::FrameDelta(float globalScale) const {
  return (unscaled_ ? Time::unscaledFrameTime() : Time::frameTime()) * timeScale_ * globalScale;
}

void Tween::Call(const Callback& cb) {
  if (!cb || TargetGone()) return;
  auto keep = shared_from_this();  // the callback may kill this tween
  Callback copy = cb;              // or replace its own callback while it runs
  copy();
}

void Tween::Advance(float dt) {
  if (killed_ || !playing_) return;
  if (TargetGone()) return KillQuietly();
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    dt = -delayLeft_;
    delayLeft_ = 0;
  }
  if (!started_) {
    started_ = true;
    if (!Startup()) return KillQuietly();
    Call(onStart_);
    if (killed_ || !playing_) return;
  }
  Seek(position_ + dt, true);
}

void Tween::Seek(float p, bool callbacks) {
  if (TargetGone()) return KillQuietly();
  const float full = fullDuration();
  if (!(p > 0)) p = 0;
  // Frame times summed in floats fall a hair short of whole durations: close enough is there.
  constexpr float kSlack = 1e-5f;
  if (p > full - kSlack) p = full;
  const int before = completedLoops_;
  position_ = p;
  const bool done = p >= full;
  int loop = 0;
  float local = 0;
  if (duration_ <= 0) {
    completedLoops_ = loops_ > 0 ? loops_ : 1;
    loop = completedLoops_ - 1;
  } else if (done) {
    completedLoops_ = loops_;
    loop = loops_ - 1;
    local = duration_;
  } else {
    loop = static_cast<int>(std::floor(p / duration_));
    local = p - static_cast<float>(loop) * duration_;
    if (local > duration_ - kSlack) {
      ++loop;
      local = 0;
    }
    completedLoops_ = loop;
  }
  const bool backward = loopType_ == LoopType::Yoyo && loop % 2 == 1;
  float t = duration_ > 0 ? local / duration_ : 1;
  if (backward) {
    t = 1 - t;
    local = duration_ - local;
  }
  Render(loop, local, Evaluate(ease_, t));
  if (!callbacks) {
    complete_ = done;
    return;
  }
  Call(onUpdate_);
  if (killed_) return;
  if (completedLoops_ > before) {
    Call(onStepComplete_);
    if (killed_) return;
  }
  if (done && !complete_) {
    complete_ = true;
    playing_ = false;
    Call(onComplete_);
    if (autoKill_ && !sequence_ && !killed_ && complete_) Kill();
  }
}

void Tween::Restart() {
  if (killed_) return;
  delayLeft_ = delay_;
  complete_ = false;
  completedLoops_ = 0;
  if (started_) Seek(0, false);
  position_ = 0;
  playing_ = true;
}

void Tween::Rewind() {
  Restart();
  playing_ = false;
}

void Tween::Goto(float position, bool andPlay) {
  if (killed_) return;
  if (!started_) {
    started_ = true;
    if (!Startup()) return KillQuietly();
  }
  delayLeft_ = 0;
  Seek(position, false);
  playing_ = andPlay && !complete_;
}

void Tween::Complete() {
  if (killed_ || complete_) return;
  if (!started_) {
    started_ = true;
    if (!Startup()) return KillQuietly();
  }
  delayLeft_ = 0;
  if (loops_ < 0) loops_ = completedLoops_ + 1;
  playing_ = true;
  Seek(fullDuration(), true);
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) Complete();
  if (killed_) return;
  killed_ = true;
  playing_ = false;
  Call(onKill_);
}

void Tween::KillQuietly() {
  killed_ = true;
  playing_ = false;
}

}  // namespace engine::tween
