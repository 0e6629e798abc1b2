#pragma once
// Timelines: an asset of tracks over time (docs/timeline.md) and the director that plays it on an
// object. Tracks bind to the director's object or a child by path: animation tracks pose it from
// clips, activation tracks show it inside their intervals, signal tracks call a method by name on its
// components (as a key-frame event does), audio tracks play its audio source inside their clips. The
// audio tracks go through the audio engine's timeline interface, so the audio manager can mute them.
// Directors advance at frame step 5, before clips.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/audio/timeline_audio.h"
#include "engine/core/component.h"

namespace engine {

namespace audio {
class TimelineAudioTracks;
}

struct TimelineClip {
  float start = 0;
  float duration = 0;  // an animation clip's own length when left out
  float clipIn = 0;    // seconds into the clip at the start
  float speed = 1;
  std::shared_ptr<AnimationClip> clip;  // animation tracks only
};

struct TimelineSignal {
  float time = 0;
  std::string method;
  std::string text;
};

struct TimelineTrack {
  enum class Kind { Animation = 0, Activation = 1, Signal = 2, Audio = 3 };
  Kind kind = Kind::Animation;
  std::string target;  // child path from the director's object; empty: the object itself
  bool muted = false;
  std::vector<TimelineClip> clips;                      // animation and audio
  std::vector<std::pair<float, float>> intervals;       // activation: [start, end)
  std::vector<TimelineSignal> signals;                  // signal, in time order
};

class TimelineAsset {
 public:
  std::string name;
  std::vector<TimelineTrack> tracks;
  // Set, or the end of the last clip, interval or signal.
  float duration() const;
  void SetDuration(float seconds) { duration_ = seconds; }
  // Throws on a bad value, naming the place.
  static std::shared_ptr<TimelineAsset> FromJson(const nlohmann::json& j);

 private:
  float duration_ = -1;
};

class TimelineDirector : public Behaviour, public audio::TimelineAudio {
 public:
  enum class WrapMode { None = 0, Hold = 1, Loop = 2 };
  enum class State { Stopped = 0, Playing = 1, Paused = 2 };

  std::shared_ptr<TimelineAsset> asset;
  bool playOnAwake = true;
  WrapMode extrapolation = WrapMode::None;
  // Called when the timeline stops: at its end (wrap mode None) or by Stop.
  std::vector<std::function<void()>> stopped;

  void Play();
  void Pause();
  void Resume();
  // Back to the start, and the stop notification.
  void Stop();
  State state() const { return state_; }
  double time() const { return time_; }
  // Jumps (signals in between are not sent) and shows the timeline there.
  void SetTime(double t);
  double duration() const { return asset ? asset->duration() : 0; }
  // The root speed: 0 holds the timeline where it is while it stays playing.
  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s < 0 ? 0 : s; }
  // Shows the timeline at its current time.
  void Evaluate();

  // The audio tracks, bound to the targets' audio sources when the timeline first plays.
  audio::TimelineAudioTracks* audioTracks() const;
  void SetAudioTracksMuted(bool muted) override;
  void RebuildGraph() override;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Advance(float dt);
  static void AdvanceAll(float dt);

 private:
  SceneObject* Target(const TimelineTrack& track);
  void BuildGraph();
  void Show(double from, double to, bool signals);
  void End();
  std::shared_ptr<TimelineAsset> built_;
  Ref<Component> audio_;
  std::vector<int> audioTrackOf_;  // asset track index -> audio track index, -1 when not audio
  State state_ = State::Stopped;
  double time_ = 0;
  float speed_ = 1;
  bool fresh_ = true;  // signals at the start time are still due
};

}  // namespace engine
