/*
 * Keeps tweens and callbacks in a list sorted by start time and plays them from one play head. The
 * placing methods fill the list and stretch duration_; Render then turns each new loop and time
 * into movements of the head, and SeekRange applies such a movement to the items it touches.
 * lastLoop_, lastTime_ and fresh_ carry the head's state from one Render to the next, so they must
 * be reset together when the children are rewound.
 */
#include "engine/tween/sequence.h"

#include <algorithm>
#include <cmath>

namespace engine::tween {

void Sequence::Place(float start, const TweenPtr& t) {
  // A tween belongs to at most one sequence; a repeated or killed one is ignored.
  if (!t || t.get() == this || t->sequence_ || t->killed_) return;
  t->sequence_ = this;
  // An endless child would give an infinite fullDuration and so an endless timeline.
  if (t->loops_ < 0) t->loops_ = 1;
  t->playing_ = true;
  // The delay becomes part of the position. A 2 s tween with a 0.5 s delay appended at 3 s starts
  // at 3.5 and stretches the sequence to 5.5.
  start += t->delay_;
  t->delayLeft_ = 0;
  Item item{start, t, {}};
  // upper_bound puts an item after others with the same start, so ties run in the order they were
  // placed.
  auto at = std::upper_bound(items_.begin(), items_.end(), start,
                             [](float s, const Item& i) { return s < i.start; });
  items_.insert(at, std::move(item));
  duration_ = std::max(duration_, start + t->fullDuration());
}

void Sequence::PlaceCallback(float start, Callback cb) {
  if (!cb) return;
  start = std::max(start, 0.f);
  auto at = std::upper_bound(items_.begin(), items_.end(), start,
                             [](float s, const Item& i) { return s < i.start; });
  items_.insert(at, Item{start, nullptr, std::move(cb)});
  duration_ = std::max(duration_, start);
}

Sequence& Sequence::Append(const TweenPtr& t) {
  // Saved before Place moves the end, so that Join can start alongside this tween.
  lastAppend_ = duration_;
  Place(duration_, t);
  return *this;
}

Sequence& Sequence::Join(const TweenPtr& t) {
  Place(lastAppend_, t);
  return *this;
}

Sequence& Sequence::Insert(float time, const TweenPtr& t) {
  Place(std::max(time, 0.f), t);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (seconds > 0) duration_ += seconds;
  return *this;
}

Sequence& Sequence::AppendCallback(Callback cb) {
  PlaceCallback(duration_, std::move(cb));
  return *this;
}

Sequence& Sequence::InsertCallback(float time, Callback cb) {
  PlaceCallback(time, std::move(cb));
  return *this;
}

void Sequence::Render(int loop, float local, float) {
  // Going back to an earlier time means a replay from the start, except in Yoyo, where time falls
  // normally in odd loops.
  if (loop < lastLoop_ || (loop == lastLoop_ && local < lastTime_ && loopType_ != LoopType::Yoyo)) {
    RewindChildren();
    lastLoop_ = 0;
    lastTime_ = 0;
    fresh_ = true;
  }
  const bool yoyo = loopType_ == LoopType::Yoyo;
  // A long frame may cross several loops. Each is played to its end first, so callbacks near the
  // end are not skipped.
  while (lastLoop_ < loop && !killed_) {
    const bool back = yoyo && lastLoop_ % 2 == 1;
    SeekRange(lastTime_, back ? 0 : duration_);
    ++lastLoop_;
    if (yoyo) {
      lastTime_ = lastLoop_ % 2 == 1 ? duration_ : 0;
    } else {
      RewindChildren();
      lastTime_ = 0;
      fresh_ = true;
    }
  }
  if (killed_) return;
  SeekRange(lastTime_, local);
  lastTime_ = local;
}

void Sequence::SeekRange(float from, float to) {
  if (to >= from) {
    for (size_t i = 0; i < items_.size() && !killed_; ++i) {
      Item& item = items_[i];
      if (item.callback) {
        // The start of the range is excluded, except on the first pass. Steps 0 to 0.5 and 0.5 to
        // 1 thus run a callback at 0.5 once.
        const bool due = (fresh_ ? item.start >= from : item.start > from) && item.start <= to;
        if (due) Call(item.callback);
        continue;
      }
      Tween& child = *item.tween;
      if (child.killed_ || to < item.start) continue;
      const float full = child.fullDuration();
      const float pos = std::min(to - item.start, full);
      if (child.complete_ && pos >= full) continue;
      if (!child.started_) {
        child.started_ = true;
        if (!child.Startup()) {
          child.KillQuietly();
          continue;
        }
        if (child.callbacks_) child.Call(child.callbacks_->onStart);
        if (child.killed_) continue;
      }
      child.Seek(pos, true);
    }
    fresh_ = false;
    return;
  }
  // Undone in reverse order, so where two children drive the same value the earlier one writes
  // last.
  for (size_t i = items_.size(); i-- > 0;) {
    Item& item = items_[i];
    if (!item.tween) continue;
    Tween& child = *item.tween;
    const float full = child.fullDuration();
    // Only the children the play head passes over: a finished one before it keeps its end.
    if (child.killed_ || !child.started_ || from < item.start || to > item.start + full) continue;
    child.Seek(std::clamp(to - item.start, 0.f, full), false);
    child.complete_ = false;
  }
}

void Sequence::RewindChildren() {
  for (size_t i = items_.size(); i-- > 0;) {
    if (!items_[i].tween) continue;
    Tween& child = *items_[i].tween;
    if (child.killed_ || !child.started_) continue;
    child.Seek(0, false);
    child.complete_ = false;
    child.completedLoops_ = 0;
  }
}

}  // namespace engine::tween
