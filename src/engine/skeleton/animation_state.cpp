#include "engine/skeleton/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

float TrackEntry::AnimationTime() const {
  float d = animation ? animation->duration : 0;
  if (loop && d > 0) return std::fmod(trackTime, d);
  return std::min(trackTime, d);
}

AnimationState::AnimationState(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {}

const std::shared_ptr<Animation>& AnimationState::EmptyAnimation() {
  static const std::shared_ptr<Animation> empty = [] {
    auto a = std::make_shared<Animation>();
    a->name = "<empty>";
    return a;
  }();
  return empty;
}

void AnimationState::SetMix(const std::string& from, const std::string& to, float duration) { mixes_[{from, to}] = duration; }

float AnimationState::GetMix(const Animation* from, const Animation* to) const {
  if (from && to) {
    auto it = mixes_.find({from->name, to->name});
    if (it != mixes_.end()) return it->second;
  }
  return defaultMix;
}

std::shared_ptr<TrackEntry> AnimationState::NewEntry(int track, std::shared_ptr<Animation> animation, bool loop) {
  auto e = std::make_shared<TrackEntry>();
  e->track = track;
  e->loop = loop;
  TrackEntry* current = GetCurrent(track);
  e->mixDuration = current ? GetMix(current->animation.get(), animation.get()) : 0;
  e->animation = std::move(animation);
  return e;
}

void AnimationState::SetCurrent(int track, std::shared_ptr<TrackEntry> entry) {
  if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
  std::shared_ptr<TrackEntry> from = tracks_[static_cast<size_t>(track)];
  tracks_[static_cast<size_t>(track)] = entry;
  if (from) {
    if (from->mixingFrom) {
      Queue(StateEvent::End, from->mixingFrom);
      from->mixingFrom.reset();
    }
    from->next.reset();
    if (entry->mixDuration > 0) entry->mixingFrom = from;
    else Queue(StateEvent::End, from);
  }
  Queue(StateEvent::Start, entry);
  Drain();
}

TrackEntry* AnimationState::SetAnimation(int track, const std::string& name, bool loop) {
  Animation* a = data_ ? data_->FindAnimation(name) : nullptr;
  if (!a) return nullptr;
  for (auto& sp : data_->animations)
    if (sp.get() == a) return SetAnimation(track, sp, loop);
  return nullptr;
}

TrackEntry* AnimationState::SetAnimation(int track, std::shared_ptr<Animation> animation, bool loop) {
  if (track < 0 || !animation) return nullptr;
  auto e = NewEntry(track, std::move(animation), loop);
  SetCurrent(track, e);
  return e.get();
}

TrackEntry* AnimationState::AddAnimation(int track, const std::string& name, bool loop, float delay) {
  Animation* a = data_ ? data_->FindAnimation(name) : nullptr;
  if (!a) return nullptr;
  for (auto& sp : data_->animations)
    if (sp.get() == a) return AddAnimation(track, sp, loop, delay);
  return nullptr;
}

TrackEntry* AnimationState::AddAnimation(int track, std::shared_ptr<Animation> animation, bool loop, float delay) {
  if (track < 0 || !animation) return nullptr;
  TrackEntry* last = GetCurrent(track);
  if (!last) return SetAnimation(track, std::move(animation), loop);
  while (last->next) last = last->next.get();
  auto e = std::make_shared<TrackEntry>();
  e->track = track;
  e->loop = loop;
  e->mixDuration = GetMix(last->animation.get(), animation.get());
  e->animation = std::move(animation);
  if (delay <= 0) delay = std::max(0.f, delay + (last->animation ? last->animation->duration : 0) - e->mixDuration);
  e->delay = delay;
  last->next = e;
  return e.get();
}

TrackEntry* AnimationState::SetEmptyAnimation(int track, float mixDuration) {
  if (track < 0) return nullptr;
  auto e = NewEntry(track, EmptyAnimation(), false);
  e->mixDuration = mixDuration;
  SetCurrent(track, e);
  return e.get();
}

TrackEntry* AnimationState::AddEmptyAnimation(int track, float mixDuration, float delay) {
  TrackEntry* e = AddAnimation(track, EmptyAnimation(), false, delay);
  if (e) e->mixDuration = mixDuration;
  return e;
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size() || !tracks_[static_cast<size_t>(track)]) return;
  auto e = std::move(tracks_[static_cast<size_t>(track)]);
  if (e->mixingFrom) Queue(StateEvent::End, e->mixingFrom);
  Queue(StateEvent::End, e);
  Drain();
}

void AnimationState::ClearTracks() {
  for (size_t t = 0; t < tracks_.size(); ++t) ClearTrack(static_cast<int>(t));
  tracks_.clear();
}

TrackEntry* AnimationState::GetCurrent(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<size_t>(track)].get();
}

void AnimationState::Update(float dt) {
  dt *= timeScale;
  for (size_t t = 0; t < tracks_.size(); ++t) {
    std::shared_ptr<TrackEntry> e = tracks_[t];
    if (!e) continue;
    float step = dt * e->timeScale;
    float before = e->trackTime;
    e->trackTime += step;
    float d = e->animation->duration;
    if (d > 0 && e->animation != EmptyAnimation()) {
      bool completed = e->loop ? std::floor(before / d) < std::floor(e->trackTime / d) : before < d && e->trackTime >= d;
      if (completed) Queue(StateEvent::Complete, e);
    }
    if (e->mixingFrom) {
      e->mixingFrom->trackTime += dt * e->mixingFrom->timeScale;
      e->mixTime += dt;
      if (e->mixTime >= e->mixDuration) {
        Queue(StateEvent::End, e->mixingFrom);
        e->mixingFrom.reset();
      }
    }
    if (e->next && e->trackTime >= e->next->delay) {
      std::shared_ptr<TrackEntry> n = e->next;
      float over = e->trackTime - n->delay;
      n->delay = 0;
      SetCurrent(static_cast<int>(t), n);
      n->trackTime = over * n->timeScale;
    }
  }
  Drain();
}

bool AnimationState::Apply(Skeleton& skeleton) {
  bool any = false;
  for (auto& e : tracks_)
    if (e) any = true;
  if (!any) return false;
  skeleton.SetBonesToSetupPose();
  skeleton.ResetSlotColorsAndDeforms();
  for (size_t t = 0; t < tracks_.size(); ++t) {
    std::shared_ptr<TrackEntry> e = tracks_[t];
    if (!e) continue;
    fired_.clear();
    // Track 0 blends each animation's difference from the setup pose, so a mix is the weighted sum of
    // the two poses and a mix to the empty animation fades to the setup pose. Higher tracks ease the
    // pose beneath toward their own.
    const MixMode mode = t == 0 ? MixMode::Add : MixMode::Replace;
    float mix = 1;
    if (e->mixingFrom) {
      mix = e->mixDuration > 0 ? std::min(1.f, e->mixTime / e->mixDuration) : 1;
      TrackEntry& f = *e->mixingFrom;
      f.animation->Apply(skeleton, f.lastTime, f.trackTime, f.loop, &fired_, f.alpha * (1 - mix), mode);
      f.lastTime = f.trackTime;
    }
    e->animation->Apply(skeleton, e->lastTime, e->trackTime, e->loop, &fired_, e->alpha * mix, mode);
    e->lastTime = e->trackTime;
    for (const Event* ev : fired_) Queue(StateEvent::Event, e, ev);
  }
  Drain();
  return true;
}

int AnimationState::AddListener(Listener listener) {
  listeners_.push_back({nextListener_, std::move(listener)});
  return nextListener_++;
}

void AnimationState::RemoveListener(int id) {
  for (auto& [i, l] : listeners_)
    if (i == id) l = nullptr;
  if (!draining_) std::erase_if(listeners_, [](auto& p) { return !p.second; });
}

void AnimationState::Queue(StateEvent e, std::shared_ptr<TrackEntry> entry, const Event* event) {
  pending_.push_back({e, std::move(entry), event});
}

void AnimationState::Drain() {
  if (draining_) return;  // a listener's own calls queue; the outer drain delivers them
  draining_ = true;
  for (size_t i = 0; i < pending_.size(); ++i) {
    Pending p = pending_[i];
    for (size_t l = 0; l < listeners_.size(); ++l) {
      Listener fn = listeners_[l].second;  // a copy: the listener may remove itself
      if (fn) fn(p.type, *p.entry, p.event);
    }
  }
  pending_.clear();
  draining_ = false;
  std::erase_if(listeners_, [](auto& p) { return !p.second; });
}

}  // namespace engine::skeleton
