#pragma once
// A sequence: tweens and callbacks placed on one timeline and played as one tween. A tween in a
// sequence is stepped only by it: its start value is read when the sequence first reaches it; its own
// delay moves its place. A child that loops for ever runs once. Callbacks run when the play head
// passes their time going forward. A sequence plays linearly (its easing is not used); incremental
// loops of a sequence restart it.
#include <vector>

#include "engine/tween/tween.h"

namespace engine::tween {

class Sequence : public Tween {
 public:
  Sequence() : Tween(0) {}

  // After everything placed so far.
  Sequence& Append(const TweenPtr& t);
  // At the same time as the last appended (or joined) tween.
  Sequence& Join(const TweenPtr& t);
  // At `time` seconds from the sequence's start.
  Sequence& Insert(float time, const TweenPtr& t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(Callback cb);
  Sequence& InsertCallback(float time, Callback cb);

  int itemCount() const { return static_cast<int>(items_.size()); }

 protected:
  void Render(int loop, float local, float eased) override;

 private:
  struct Item {
    float start = 0;
    TweenPtr tween;
    Callback callback;
  };
  void Place(float start, const TweenPtr& t);
  void PlaceCallback(float start, Callback cb);
  void SeekRange(float from, float to);
  void RewindChildren();
  std::vector<Item> items_;
  float lastAppend_ = 0;
  int lastLoop_ = 0;
  float lastTime_ = 0;
  bool fresh_ = true;  // nothing rendered in this loop yet: callbacks at the start time are due
};

using SequencePtr = std::shared_ptr<Sequence>;

}  // namespace engine::tween
