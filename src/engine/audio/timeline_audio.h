#pragma once
// What a timeline sequence offers the audio manager: muting its audio tracks and rebuilding its graph.
namespace engine::audio {

class TimelineAudio {
 public:
  virtual ~TimelineAudio() = default;
  virtual void SetAudioTracksMuted(bool muted) = 0;
  virtual void RebuildGraph() = 0;
};

}  // namespace engine::audio
