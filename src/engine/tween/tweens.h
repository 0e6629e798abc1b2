#pragma once
// The tween engine: every running tween, stepped once a frame after the scripts' updates (frame step
// 5, after clips and animators). Tweens made during the step run from the next frame. A new engine
// starts with no tweens.
#include <memory>
#include <string>
#include <vector>

#include "engine/tween/sequence.h"
#include "engine/tween/tweener.h"

namespace engine::tween {

class Tweens {
 public:
  // Registers a tween so it runs; returns it.
  static TweenPtr Add(TweenPtr t);

  // A tween of any value through a getter and a setter. An end value or a duration that is not a
  // number is refused: the error is logged and the tween returned is already ended (it never runs
  // and never calls back).
  template <typename V>
  static std::shared_ptr<Tweener<V>> To(typename Tweener<V>::Getter get, typename Tweener<V>::Setter set,
                                        V end, float duration, const Object* target = nullptr) {
    auto t = std::make_shared<Tweener<V>>(std::move(get), std::move(set), end, duration);
    if (target) t->SetTarget(target);
    if (!value::Finite(end) || !std::isfinite(duration)) {
      Refuse(*t);
      return t;
    }
    Add(t);
    return t;
  }
  static SequencePtr NewSequence();

  // By target (the tween's target or the target's scene object) or by id; the number of tweens hit.
  static int Kill(const Object* target, bool complete = false);
  static int Kill(const std::string& id, bool complete = false);
  static int Complete(const Object* target);
  static int Complete(const std::string& id);
  static int Pause(const Object* target);
  static int Play(const Object* target);
  static void KillAll(bool complete = false);
  static bool IsTweening(const Object* target);
  static std::vector<TweenPtr> TweensOf(const Object* target);
  // Running (not ended) tweens outside sequences.
  static int ActiveCount();

  // Engine-wide time scale of tweens, on top of the engine's own for scaled tweens.
  static float timeScale();
  static void SetTimeScale(float scale);

  // The frame step: every tween by its own clock, then the ended ones go.
  static void Step();

  static void Refuse(Tween& t);
};

}  // namespace engine::tween
