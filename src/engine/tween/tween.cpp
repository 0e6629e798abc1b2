/*
 * Runs the life of a tween: delay, start, loops, completion and kill. Advance is the per-frame
 * entry; it uses up the delay, calls Startup once, and then renders directly or goes through Seek.
 * Seek turns a total position into a loop and a time within it, and Render applies the result.
 * Complete, Goto and Restart also go through Seek, with or without callbacks. User callbacks may
 * kill or restart the tween, so the state is tested again after them.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine::tween {
namespace {

// Frame times summed in floats fall a hair short of whole durations: close enough is there.
constexpr float kSlack = 1e-5f;

}  // namespace

// The comparison also turns a NaN duration into 0.
Tween::Tween(float duration) : duration_(duration > 0 ? duration : 0) {}

Tween& Tween::SetLoops(int loops, LoopType type) {
  // Any negative count is stored as -1, endless, and 0 is taken as one run.
  loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  loopType_ = type;
  return *this;
}

Tween& Tween::SetTarget(const Object* target) {
  target_ = Ref<Object>(target);
  hasTarget_ = target != nullptr;
  auto* c = dynamic_cast<const Component*>(target);
  // A component's scene object is remembered too, so TargetIs matches the tween by either of them.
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
  // Tested first, so an endless tween of no duration has length 0, not infinity.
  if (duration_ <= 0) return 0;
  if (loops_ < 0) return std::numeric_limits<float>::infinity();
  return duration_ * static_cast<float>(loops_);
}

float Tween::FrameDelta(float globalScale) const {
  return (unscaled_ ? Time::unscaledFrameTime() : Time::frameTime()) * timeScale_ * globalScale;
}

void Tween::Call(Callback& slot) {
  if (!slot || TargetGone()) return;
  // Needs the tween to be owned by a shared_ptr; shared_from_this throws otherwise.
  auto keep = shared_from_this();  // the callback may kill this tween
  // Taken out while it runs, so that it may set a new callback in its own place; put back unless it did.
  Callback running = std::move(slot);
  slot = nullptr;
  running();
  if (!slot) slot = std::move(running);
}

void Tween::Advance(float dt) {
  if (killed_ || !playing_) return;
  if (TargetGoneFast()) return KillQuietly();
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return;
    // Time left over from the delay goes to the tween: with 0.1 s left and a 0.25 s frame, it
    // starts 0.15 s in.
    dt = -delayLeft_;
    delayLeft_ = 0;
  }
  if (!started_) {
    started_ = true;
    if (!Startup()) return KillQuietly();
    if (callbacks_) Call(callbacks_->onStart);
    if (killed_ || !playing_) return;
  }
  // The common case, a single run in its middle: no loop or end bookkeeping.
  const float p = position_ + dt;
  if (loops_ == 1 && p > 0 && p < duration_ - kSlack) {
    position_ = p;
    Render(0, p, Evaluate(ease_, p / duration_));
    if (callbacks_ && callbacks_->onUpdate) Call(callbacks_->onUpdate);
    return;
  }
  Seek(p, true);
}

void Tween::Seek(float p, bool callbacks) {
  if (TargetGoneFast()) return KillQuietly();
  const float full = fullDuration();
  // Written this way round so that NaN becomes 0 as well.
  if (!(p > 0)) p = 0;
  if (p > full - kSlack) p = full;
  const int before = completedLoops_;
  position_ = p;
  const bool done = p >= full;
  int loop = 0;
  float local = 0;
  if (duration_ <= 0) {
    // With no duration all loops are done at once and t is 1, the end value; an endless tween
    // counts one loop.
    completedLoops_ = loops_ > 0 ? loops_ : 1;
    loop = completedLoops_ - 1;
  } else if (done) {
    completedLoops_ = loops_;
    loop = loops_ - 1;
    local = duration_;
  } else {
    // With duration 2 and p = 2.5, loop is 1 and local 0.5. In Yoyo that loop runs backward, so t
    // goes from 0.25 to 0.75 and local to 1.5.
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
  if (callbacks_) Call(callbacks_->onUpdate);
  if (killed_) return;
  if (completedLoops_ > before) {
    if (callbacks_) Call(callbacks_->onStepComplete);
    if (killed_) return;
  }
  if (done && !complete_) {
    // Set before onComplete, so that a Restart in the callback clears it and the kill below is
    // skipped. Children of a sequence are not killed here, as it may rewind them.
    complete_ = true;
    playing_ = false;
    if (callbacks_) Call(callbacks_->onComplete);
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
  // An endless tween has no end to seek to, so it is cut after the current loop: with 3 loops
  // completed, loops_ becomes 4.
  if (loops_ < 0) loops_ = completedLoops_ + 1;
  playing_ = true;
  Seek(fullDuration(), true);
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) Complete();
  if (killed_) return;
  // Marked before onKill runs, so a Kill from inside the callback returns at once.
  killed_ = true;
  playing_ = false;
  if (callbacks_) Call(callbacks_->onKill);
}

// Ends the tween without onKill, for a target that is gone or a Startup that failed.
void Tween::KillQuietly() {
  killed_ = true;
  playing_ = false;
}

}  // namespace engine::tween
