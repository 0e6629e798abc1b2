#pragma once
// Plays animations on a skeleton over tracks: each track has a current entry and a queue; a new entry
// mixes from the one before over its mix duration. Listeners hear start, end, complete and event.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/animation.h"

namespace engine::skeleton {

class SkeletonData;

struct TrackEntry {
  std::shared_ptr<Animation> animation;
  int track = 0;
  bool loop = false;
  float delay = 0;       // queued: start once the entry before has played this long
  float trackTime = 0;   // seconds played
  float lastTime = -1;   // track time of the last apply (-1: none yet, so keys at 0 fire)
  float timeScale = 1;
  float alpha = 1;
  float mixDuration = 0;
  float mixTime = 0;
  std::shared_ptr<TrackEntry> mixingFrom;
  std::shared_ptr<TrackEntry> next;

  float AnimationTime() const;
  bool IsComplete() const { return animation && trackTime >= animation->duration; }
};

enum class StateEvent { Start, End, Complete, Event };

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<SkeletonData> data);

  float timeScale = 1;
  float defaultMix = 0;
  void SetMix(const std::string& from, const std::string& to, float duration);
  float GetMix(const Animation* from, const Animation* to) const;

  // Null when the data has no such animation.
  TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
  TrackEntry* SetAnimation(int track, std::shared_ptr<Animation> animation, bool loop);
  // Queued after the last entry of the track; a delay of 0 or less counts from the end of that entry
  // (less its mix), so the next starts as the one before ends.
  TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay);
  TrackEntry* AddAnimation(int track, std::shared_ptr<Animation> animation, bool loop, float delay);
  // Mixes the track out to the setup pose over `mixDuration`.
  TrackEntry* SetEmptyAnimation(int track, float mixDuration);
  TrackEntry* AddEmptyAnimation(int track, float mixDuration, float delay);
  void ClearTrack(int track);
  void ClearTracks();
  TrackEntry* GetCurrent(int track) const;
  size_t trackCount() const { return tracks_.size(); }

  void Update(float dt);
  // Poses `skeleton` (bones, colours and deforms start from the setup pose); false when no track plays.
  bool Apply(class Skeleton& skeleton);

  using Listener = std::function<void(StateEvent, TrackEntry&, const Event*)>;
  int AddListener(Listener listener);
  void RemoveListener(int id);
  // The animations of the data changed (a part package added deform keys): drop nothing, but bump.
  void AnimationsChanged() { ++animationsRevision_; }
  int animationsRevision() const { return animationsRevision_; }

  static const std::shared_ptr<Animation>& EmptyAnimation();

 private:
  void SetCurrent(int track, std::shared_ptr<TrackEntry> entry);
  std::shared_ptr<TrackEntry> NewEntry(int track, std::shared_ptr<Animation> animation, bool loop);
  void Queue(StateEvent e, std::shared_ptr<TrackEntry> entry, const Event* event = nullptr);
  void Drain();

  std::shared_ptr<SkeletonData> data_;
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
  std::map<std::pair<std::string, std::string>, float> mixes_;
  struct Pending {
    StateEvent type;
    std::shared_ptr<TrackEntry> entry;
    const Event* event;
  };
  std::vector<Pending> pending_;
  bool draining_ = false;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
  int animationsRevision_ = 0;
  std::vector<const Event*> fired_;  // reused each apply
};

}  // namespace engine::skeleton
