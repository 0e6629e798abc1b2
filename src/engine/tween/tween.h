#pragma once
// A tween: a value driven from a start to an end over a duration, with easing, delay, loops and
// callbacks. The tween engine (tweens.h) steps every running tween once a frame, after the scripts'
// updates; a tween placed in a sequence is stepped by its sequence instead.
//
// A tween with a target ends quietly, without any callback, once the target is destroyed. A duration
// of 0 or less completes at the first step. Settings return the tween, so they chain.
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine::tween {

enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;
  explicit Tween(float duration);
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease e) { ease_ = e; return *this; }
  Tween& SetDelay(float seconds) { delay_ = delayLeft_ = seconds > 0 ? seconds : 0; return *this; }
  // -1 loops for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetRelative(bool on = true) { relative_ = on; return *this; }
  Tween& SetId(std::string id) { id_ = std::move(id); return *this; }
  // The object whose destruction ends the tween and that Kill/Complete by target find.
  Tween& SetTarget(const Object* target);
  // Unscaled tweens run on the real frame time, not slowed by the time scale.
  Tween& SetUpdate(bool unscaled) { unscaled_ = unscaled; return *this; }
  Tween& SetAutoKill(bool on) { autoKill_ = on; return *this; }
  Tween& SetTimeScale(float scale) { timeScale_ = scale; return *this; }
  Tween& OnStart(Callback cb) { Callbacks().onStart = std::move(cb); return *this; }
  Tween& OnUpdate(Callback cb) { Callbacks().onUpdate = std::move(cb); return *this; }
  Tween& OnStepComplete(Callback cb) { Callbacks().onStepComplete = std::move(cb); return *this; }
  Tween& OnComplete(Callback cb) { Callbacks().onComplete = std::move(cb); return *this; }
  Tween& OnKill(Callback cb) { Callbacks().onKill = std::move(cb); return *this; }

  void Play() { if (!killed_) playing_ = true; }
  void Pause() { playing_ = false; }
  // Back to the start (the delay too) and playing.
  void Restart();
  // Back to the start, paused.
  void Rewind();
  // To a time (seconds, loops included), calling no callbacks; plays on when asked.
  void Goto(float position, bool andPlay = false);
  // To the end now: the end value, then the completion callback. A tween that loops for ever ends its
  // current loop.
  void Complete();
  // Ends the tween; with `complete` it completes first.
  void Kill(bool complete = false);
  // Ends without a callback (a refused tween, a target gone).
  void KillQuietly();

  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return playing_ && !killed_; }
  bool IsComplete() const { return complete_; }
  bool started() const { return started_; }
  float duration() const { return duration_; }
  // Seconds of all loops; infinity when looping for ever.
  float fullDuration() const;
  // Seconds played, loops included, delay excluded.
  float position() const { return position_; }
  int completedLoops() const { return completedLoops_; }
  int loops() const { return loops_; }
  LoopType loopType() const { return loopType_; }
  Ease ease() const { return ease_; }
  float delay() const { return delay_; }
  bool relative() const { return relative_; }
  bool unscaled() const { return unscaled_; }
  float timeScale() const { return timeScale_; }
  const std::string& id() const { return id_; }
  Object* target() const { return target_.get(); }
  bool hasTarget() const { return hasTarget_; }
  // True when the tween has a target (or the target's scene object) equal to `o`.
  bool TargetIs(const Object* o) const;
  Sequence* sequence() const { return sequence_; }

  // Advances by dt seconds of this tween's own clock (time scales already applied by the caller).
  void Advance(float dt);
  // The frame time this tween runs on, scaled by its own and the engine-wide tween time scale.
  float FrameDelta(float globalScale) const;

 protected:
  // Takes the start value; false refuses the tween (it ends quietly).
  virtual bool Startup() { return true; }
  // Shows the tween at `local` seconds into loop `loop` (0-based); `eased` is the easing of it, already
  // turned for the backward half of a yoyo.
  virtual void Render(int loop, float local, float eased) = 0;
  // Sets the position without callbacks of its own (sequences seek their children this way).
  void Seek(float position, bool callbacks);
  // Gone, or going at the end of this frame (the target itself): what the per-frame step checks.
  bool TargetGoneFast() const {
    if (!hasTarget_) return false;
    const Object* t = target_.get();
    return !t || t->destroyRequested();
  }
  // The target, or the scene object it sits on, gone or going: what callbacks check.
  bool TargetGone() const {
    if (!hasTarget_) return false;
    const Object* t = target_.get();
    if (!t || t->destroyRequested()) return true;
    if (!hasHolder_) return false;
    const Object* h = holder_.get();
    return !h || h->destroyRequested();
  }
  void Call(Callback& slot);

  friend class Sequence;
  friend class Tweens;
  // What every step reads comes first, on the object's first cache line.
  bool playing_ = true;
  bool started_ = false;
  bool complete_ = false;
  bool killed_ = false;
  bool hasTarget_ = false;
  bool hasHolder_ = false;
  bool relative_ = false;
  bool unscaled_ = false;
  Sequence* sequence_ = nullptr;
  Ref<Object> target_;
  float position_ = 0;
  float duration_;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::Unset;
  float timeScale_ = 1;
  float delayLeft_ = 0;
  // Kept apart and made on first use: most tweens have one callback or none, and the step walks many
  // tweens a frame.
  struct CallbackSet {
    Callback onStart, onUpdate, onStepComplete, onComplete, onKill;
  };
  CallbackSet& Callbacks() {
    if (!callbacks_) callbacks_ = std::make_unique<CallbackSet>();
    return *callbacks_;
  }
  std::unique_ptr<CallbackSet> callbacks_;

  float delay_ = 0;
  int completedLoops_ = 0;
  bool autoKill_ = true;
  Ref<Object> holder_;  // the scene object of a component target
  std::string id_;
  long long listedIn_ = 0;  // the engine whose tween list holds it
};

using TweenPtr = std::shared_ptr<Tween>;

}  // namespace engine::tween
