#pragma once
// The audio tracks of a timeline sequence, each bound to the source that plays it. A track's mute is a
// setting of the sequence: it reaches the sources when the sequence's graph is rebuilt, so a change
// takes effect at the rebuild, as with any sequence whose graph was built before the change.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/timeline_audio.h"
#include "engine/core/component.h"

namespace engine::audio {

class TimelineAudioTracks : public Behaviour, public TimelineAudio {
 public:
  // A new audio track played through `output`; its index.
  int AddTrack(AudioSource* output);
  int trackCount() const { return static_cast<int>(tracks_.size()); }
  // Null for an index out of range or a source that is gone.
  AudioSource* TrackOutput(int index) const;
  bool TrackMuted(int index) const;
  void SetTrackMuted(int index, bool muted);

  // Every audio track at once (what the audio manager sets).
  void SetAudioTracksMuted(bool muted) override;
  // Binds each track's output again with the track's settings (outputs that are gone are skipped).
  void RebuildGraph() override;
  int rebuilds() const { return rebuilds_; }

 private:
  struct Track {
    Ref<AudioSource> output;
    bool muted = false;
  };
  std::vector<Track> tracks_;
  int rebuilds_ = 0;
};

}  // namespace engine::audio
