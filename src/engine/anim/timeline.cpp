/*
 * Plays a timeline asset on an object: it poses animations, switches objects on and off, sends
 * signals and runs audio sources. FromJson turns JSON into tracks, BuildGraph links the audio
 * tracks when the asset changes, and Show applies the step from one time to another. Play and
 * Advance call Show with signals on, Evaluate and SetTime with them off. The fresh_ flag makes the
 * next step with signals include its own start time, so a signal at the very start is sent.
 */
#include "engine/core/json_number.h"
#include "engine/anim/timeline.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/animation.h"
#include "engine/anim/animation_event.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/timeline_audio_tracks.h"
#include "engine/core/engine.h"
#include "engine/core/running_list.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// A function static, ready whenever the first director asks for it. Enabled directors are in it.
RunningList<TimelineDirector>& Running() {
  static RunningList<TimelineDirector> list;
  return list;
}

const DefaultHook kAdvanceHook{FramePhase::Animate, HookRank::Timeline, "timeline",
                               [] { TimelineDirector::AdvanceAll(Time::frameTime()); }};

float ClipEnd(const TimelineClip& c) { return c.start + c.duration; }

// The fallback is for a missing key alone; a value of another type throws with its full path, such
// as "tracks[0].clips[1].start: expected a number".
float Num(const nlohmann::json& j, const char* key, float fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number()) throw std::runtime_error(where + "." + key + ": expected a number");
  return engine::JsonNumberOrThrow<float>(j[key]);
}

TimelineTrack::Kind ParseKind(const std::string& k, const std::string& where) {
  if (k == "animation") return TimelineTrack::Kind::Animation;
  if (k == "activation") return TimelineTrack::Kind::Activation;
  if (k == "signal") return TimelineTrack::Kind::Signal;
  if (k == "audio") return TimelineTrack::Kind::Audio;
  throw std::runtime_error(where + ".type: unknown track type \"" + k + "\"");
}

// Track and clip numbers keep the names apart when two tracks drive the same object: the third
// clip of the first track is "timeline/0/2".
std::string AnimStateName(size_t track, size_t clip) {
  return "timeline/" + std::to_string(track) + "/" + std::to_string(clip);
}

}  // namespace

float TimelineAsset::duration() const {
  // A length given in the JSON wins, even if the content runs longer. A negative one means the
  // length is the latest clip end, interval end or signal: a clip from 1 lasting 2 and a signal at
  // 4 give 4. Muted tracks count too, and an empty asset gives 0.
  if (duration_ >= 0) return duration_;
  float d = 0;
  for (auto& t : tracks) {
    for (auto& c : t.clips) d = std::max(d, ClipEnd(c));
    for (auto& i : t.intervals) d = std::max(d, i.second);
    for (auto& s : t.signals) d = std::max(d, s.time);
  }
  return d;
}

std::shared_ptr<TimelineAsset> TimelineAsset::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("timeline: expected an object");
  auto a = std::make_shared<TimelineAsset>();
  a->name = j.value("name", "");
  if (j.contains("duration")) a->duration_ = Num(j, "duration", -1, "timeline");
  // The track list is required, though it may be empty; the duration and the name are optional.
  if (!j.contains("tracks") || !j["tracks"].is_array()) throw std::runtime_error("tracks: expected a list");
  for (size_t i = 0; i < j["tracks"].size(); ++i) {
    const auto& tj = j["tracks"][i];
    const std::string where = "tracks[" + std::to_string(i) + "]";
    if (!tj.is_object() || !tj.contains("type") || !tj["type"].is_string())
      throw std::runtime_error(where + ".type: expected text");
    TimelineTrack t;
    t.kind = ParseKind(tj["type"].get<std::string>(), where);
    t.target = tj.value("target", "");
    t.muted = tj.value("muted", false);
    if (tj.contains("clips")) {
      if (!tj["clips"].is_array()) throw std::runtime_error(where + ".clips: expected a list");
      for (size_t k = 0; k < tj["clips"].size(); ++k) {
        const auto& cj = tj["clips"][k];
        const std::string cw = where + ".clips[" + std::to_string(k) + "]";
        if (!cj.is_object()) throw std::runtime_error(cw + ": expected an object");
        TimelineClip c;
        c.start = Num(cj, "start", 0, cw);
        c.clipIn = Num(cj, "clipIn", 0, cw);
        c.speed = Num(cj, "speed", 1, cw);
        // Other kinds do not read a "clip" entry, so c.clip stays empty for them.
        if (t.kind == TimelineTrack::Kind::Animation) {
          if (!cj.contains("clip")) throw std::runtime_error(cw + ".clip: missing");
          try {
            c.clip = AnimationClip::FromJson(cj["clip"]);
          } catch (const std::exception& e) {
            // The path is put in front of the clip's own message, so the error leads to the exact
            // place in the timeline.
            throw std::runtime_error(cw + ".clip." + e.what());
          }
        }
        // Read after the clip because its length is the default. Clips without an animation
        // default to 0, and an audio clip of length 0 is not heard, as its end is not part of it.
        c.duration = Num(cj, "duration", c.clip ? c.clip->length() : 0, cw);
        if (c.start < 0 || c.duration < 0) throw std::runtime_error(cw + ": negative start or duration");
        t.clips.push_back(std::move(c));
      }
    }
    if (tj.contains("intervals")) {
      if (!tj["intervals"].is_array()) throw std::runtime_error(where + ".intervals: expected a list");
      for (auto& iv : tj["intervals"]) {
        if (!iv.is_array() || iv.size() != 2 || !iv[0].is_number() || !iv[1].is_number())
          throw std::runtime_error(where + ".intervals: expected [start, end] pairs");
        t.intervals.emplace_back(engine::JsonNumberOrThrow<float>(iv[0]), engine::JsonNumberOrThrow<float>(iv[1]));
      }
    }
    if (tj.contains("signals")) {
      if (!tj["signals"].is_array()) throw std::runtime_error(where + ".signals: expected a list");
      for (size_t k = 0; k < tj["signals"].size(); ++k) {
        const auto& sj = tj["signals"][k];
        const std::string sw = where + ".signals[" + std::to_string(k) + "]";
        if (!sj.is_object() || !sj.contains("method") || !sj["method"].is_string())
          throw std::runtime_error(sw + ".method: expected text");
        t.signals.push_back({Num(sj, "time", 0, sw), sj["method"].get<std::string>(), sj.value("text", "")});
      }
      // Show sends due signals in list order, so they are sorted by time; signals at the same time
      // keep the order of the file.
      std::stable_sort(t.signals.begin(), t.signals.end(), [](auto& x, auto& y) { return x.time < y.time; });
    }
    a->tracks.push_back(std::move(t));
  }
  return a;
}

// ---------------------------------------------------------------- director

SceneObject* TimelineDirector::Target(const TimelineTrack& track) {
  // An empty path means the director's own object. The path is looked up again on each call, so a
  // child that was added or renamed later is found.
  if (track.target.empty()) return sceneObject();
  Transform* t = transform()->Find(track.target);
  return t ? t->sceneObject() : nullptr;
}

audio::TimelineAudioTracks* TimelineDirector::audioTracks() const {
  // The reference is held as a plain Component. The cast is right because BuildGraph stores a
  // TimelineAudioTracks in it; until then the result is null and callers must test it.
  return static_cast<audio::TimelineAudioTracks*>(audio_.get());
}

void TimelineDirector::BuildGraph() {
  // Compares pointers, so editing the same asset in place does not trigger a new build. It also
  // keeps the errors below from being logged again on each Evaluate.
  if (built_ == asset) return;
  built_ = asset;
  // One entry per timeline track, where -1 stands for no audio output. Tracks that are not audio,
  // or whose target or source was not found, keep it and Show passes over them.
  audioTrackOf_.assign(asset ? asset->tracks.size() : 0, -1);
  if (!asset) return;
  for (size_t i = 0; i < asset->tracks.size(); ++i) {
    const TimelineTrack& t = asset->tracks[i];
    SceneObject* target = Target(t);
    if (!target) {
      Log::ErrorFormat("Timeline '{0}' of object '{1}': no child at path '{2}'", asset->name, sceneObject()->name(), t.target);
      continue;
    }
    if (t.kind != TimelineTrack::Kind::Audio) continue;
    auto* source = target->GetComponent<audio::AudioSource>();
    if (!source) {
      Log::ErrorFormat("Timeline '{0}': the audio track's target '{1}' has no audio source", asset->name, target->name());
      continue;
    }
    if (!audio_) {
      auto* tracks = sceneObject()->GetComponent<audio::TimelineAudioTracks>();
      if (!tracks) tracks = sceneObject()->AddComponent<audio::TimelineAudioTracks>();
      audio_ = Ref<Component>(tracks);
    }
    audioTrackOf_[i] = audioTracks()->AddTrack(source);
    // Show does not skip muted audio tracks as it does the other kinds, so their muting rests on
    // this call.
    audioTracks()->SetTrackMuted(audioTrackOf_[i], t.muted);
  }
  // Done once after the loop, when the audio tracks have been added.
  if (audioTracks()) audioTracks()->RebuildGraph();
}

void TimelineDirector::SetAudioTracksMuted(bool muted) {
  if (auto* t = audioTracks()) t->SetAudioTracksMuted(muted);
}
void TimelineDirector::RebuildGraph() {
  if (auto* t = audioTracks()) t->RebuildGraph();
}

void TimelineDirector::Play() {
  if (!asset) return;
  // Comes before the state test, so an asset swapped during play is linked by another call to
  // Play.
  BuildGraph();
  if (state_ == State::Playing) return;
  const bool resume = state_ == State::Paused;
  state_ = State::Playing;
  // A fresh start applies the current time at once and sends signals placed exactly on it. After a
  // pause the next Advance simply continues from time_.
  if (!resume) Show(time_, time_, true);
}

void TimelineDirector::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void TimelineDirector::Resume() {
  // Unlike Play, this does nothing on a stopped director.
  if (state_ == State::Paused) state_ = State::Playing;
}

void TimelineDirector::Stop() {
  if (state_ == State::Stopped) return;
  // Set before the listeners run: one that calls Stop again returns at once, and one that calls
  // Play starts anew.
  state_ = State::Stopped;
  time_ = 0;
  fresh_ = true;
  // No Show follows a stop, so the audio sources have to be silenced here.
  if (asset && audioTracks())
    for (size_t i = 0; i < audioTrackOf_.size(); ++i)
      if (audioTrackOf_[i] >= 0)
        if (auto* s = audioTracks()->TrackOutput(audioTrackOf_[i])) s->Stop();
  // Runs over a copy, so a listener may add others to the list meanwhile.
  for (auto cbs = stopped; auto& cb : cbs)
    if (cb) cb();
}

void TimelineDirector::SetTime(double t) {
  time_ = std::max(0.0, t);
  // A signal exactly at the new time is sent by the next playing step, while signals jumped over
  // are not sent at all.
  fresh_ = true;
  Evaluate();
}

void TimelineDirector::Evaluate() {
  if (!asset) return;
  BuildGraph();
  // from equals to and signals are off, so scrubbing changes poses and activation without calling
  // script methods.
  Show(time_, time_, false);
}

void TimelineDirector::Show(double from, double to, bool signals) {
  // Signal handlers run inside this loop and may destroy the director; self then turns false.
  Ref<TimelineDirector> self(this);
  const auto tracks = asset;  // kept while signals run
  const float t = static_cast<float>(to);
  for (size_t i = 0; i < tracks->tracks.size() && self; ++i) {
    const TimelineTrack& track = tracks->tracks[i];
    if (track.muted && track.kind != TimelineTrack::Kind::Audio) continue;
    SceneObject* target = Target(track);
    if (!target) continue;
    switch (track.kind) {
      case TimelineTrack::Kind::Animation: {
        // The clip under the play head, else the last one passed (it holds its end).
        int pick = -1;
        // The last clip in the list that has started wins, so of two overlapping clips the one
        // listed later is shown. With starts at 0 and 2, a time of 3 picks the second.
        for (size_t k = 0; k < track.clips.size(); ++k)
          if (track.clips[k].start <= t) pick = static_cast<int>(k);
        if (pick < 0) break;
        const TimelineClip& c = track.clips[static_cast<size_t>(pick)];
        auto* anim = target->GetComponent<Animation>();
        if (!anim) {
          anim = target->AddComponent<Animation>();
          // The director decides what plays, so the new component must not start by itself.
          anim->playAutomatically = false;
        }
        const std::string name = AnimStateName(i, static_cast<size_t>(pick));
        // Adds the clip on first use, or when the name still belongs to a clip of an earlier
        // asset.
        if (anim->GetClip(name) != c.clip) anim->AddClip(c.clip, name);
        auto state = anim->GetState(name);
        if (!state) break;
        state->speed = 0;  // the director moves it
        if (!anim->IsPlaying(name)) anim->Play(name);
        // With a start of 2, a duration of 3, a clipIn of 0.5 and a speed of 2, a time of 4 gives
        // 4.5. From time 5 on the clip stays at 6.5, which holds its last pose.
        state->SetTime(c.clipIn + std::min(t - c.start, c.duration) * c.speed);
        anim->Sample();
        break;
      }
      case TimelineTrack::Kind::Activation: {
        bool on = false;
        // The end is not part of the interval, so [1, 2] followed by [2, 3] stays on at 2, and a
        // gap is off from its first moment.
        for (auto& iv : track.intervals) on = on || (iv.first <= t && t < iv.second);
        if (target->activeSelf() != on) target->SetActive(on);
        break;
      }
      case TimelineTrack::Kind::Signal:
        if (!signals) break;
        for (auto& s : track.signals) {
          // The start is left out and the end included, so a signal on the border of two steps is
          // sent once, by the earlier one. A fresh step has none before it and includes its start.
          const bool due = (fresh_ ? s.time >= from : s.time > from) && s.time <= to;
          if (!due) continue;
          AnimationEvent e;
          e.time = s.time;
          e.functionName = s.method;
          e.stringParameter = s.text;
          SendAnimationEvent(target, e, tracks->name);
          // The handler may have destroyed the director, so no member may be touched after this.
          if (!self) return;
        }
        break;
      case TimelineTrack::Kind::Audio: {
        // The size test covers an asset swapped in since the last BuildGraph, which can have more
        // tracks than the table.
        const int at = i < audioTrackOf_.size() ? audioTrackOf_[i] : -1;
        auto* source = at >= 0 && audioTracks() ? audioTracks()->TrackOutput(at) : nullptr;
        if (!source) break;
        bool inside = false;
        for (auto& c : track.clips) inside = inside || (c.start <= t && t < ClipEnd(c));
        const bool playing = state_ == State::Playing && inside;
        // The source is started once on entering a clip, not again each frame. Evaluate on a
        // stopped or paused director does not start sound.
        if (playing && !source->isPlaying()) source->Play();
        else if (!playing && source->isPlaying()) source->Stop();
        break;
      }
    }
  }
  if (signals) fresh_ = false;
}

void TimelineDirector::End() {
  switch (extrapolation) {
    // The state stays Playing, so the last pose is applied again each frame; Advance calls End
    // only on the step that reaches the end.
    case WrapMode::Hold: time_ = duration(); break;
    case WrapMode::Loop: break;
    case WrapMode::None: Stop(); break;
  }
}

void TimelineDirector::Advance(float dt) {
  if (state_ != State::Playing || !asset || !isActiveAndEnabled()) return;
  Ref<TimelineDirector> self(this);
  const double len = duration();
  const double from = time_;
  double to = from + static_cast<double>(dt) * speed_;
  if (to > len - 1e-6 && extrapolation == WrapMode::Loop && len > 0) {
    // A looping step is shown in two parts. With a length of 4, from 3.9 and to 4.2, it covers 3.9
    // to 4 and then 0 to 0.2, so signals near both ends are sent.
    Show(from, len, true);
    // A signal may have stopped, paused or destroyed the director, and going on would undo that.
    if (!self || state_ != State::Playing) return;
    while (to >= len) to -= len;
    time_ = to;
    // Lets a signal at time 0 be sent on each new round.
    fresh_ = true;
    Show(0, to, true);
    return;
  }
  const bool ends = to > len - 1e-6 && from < len;
  if (to > len) to = len;
  time_ = to;
  Show(from, to, true);
  // Tested after Show, since a signal handler may already have stopped the director, and a second
  // end must not follow.
  if (self && ends && state_ == State::Playing) End();
}

void TimelineDirector::Start() {
  // A script may have played or paused the director before Start, and that is left as it is.
  if (playOnAwake && asset && state_ == State::Stopped) Play();
}

void TimelineDirector::OnEnable() {
  Running().Add(this);
}
// time_ and the state are kept, so a director enabled again goes on from the same place.
void TimelineDirector::OnDisable() { Running().Remove(this); }
void TimelineDirector::OnDestroy() { Running().Remove(this); }

void TimelineDirector::AdvanceAll(float dt) {
  Running().ForEach([&](TimelineDirector& item) { item.Advance(dt); });
}

}  // namespace engine
