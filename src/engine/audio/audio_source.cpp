/*
 * Plays one main voice and a list of one-shot voices for a scene object. Play and PlayOneShot
 * create voices and register the source with the mixer, which then calls MixInto or Skip as time
 * advances; both end by dropping finished voices. Registration lasts until OnDestroy or the
 * destructor, so a silent source stays listed.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine::audio {

AudioSource::~AudioSource() {
  if (registered_) Mixer::Instance().Detach(this);
}

void AudioSource::SetSound(std::shared_ptr<const SoundData> sound) {
  if (sound == sound_) return;
  main_.reset();
  paused_ = false;
  sound_ = std::move(sound);
}

void AudioSource::SetClip(AudioClip* clip) {
  // Setting the same clip again leaves playback alone, but if making its sound failed before,
  // sound_ is empty and it is tried again.
  if (clip && clip_.get() == clip && sound_) return;
  clip_ = clip;
  std::shared_ptr<const SoundData> sound;
  if (clip) {
    std::string error;
    sound = SoundData::FromClip(*clip, error);
    if (!sound) Log::Error("AudioSource.clip: " + error);
  }
  SetSound(std::move(sound));
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (!clip) return;
  std::string error;
  auto sound = SoundData::FromClip(*clip, error);
  if (!sound) {
    Log::Error("AudioSource.PlayOneShot: " + error);
    return;
  }
  PlayOneShot(std::move(sound), volumeScale);
}

void AudioSource::SetVolume(float v) { volume_ = std::clamp(v, 0.f, 1.f); }
void AudioSource::SetPitch(float p) { pitch_ = std::clamp(p, -3.f, 3.f); }
void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (main_) main_->SetLoop(loop);
}

void AudioSource::Register() {
  if (!registered_) {
    Mixer::Instance().Attach(this);
    registered_ = true;
  }
}

void AudioSource::Play() {
  if (!sound_) {
    Log::Warning("AudioSource.Play: the source '" + name() + "' has no clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource.Play: the source '" + name() + "' is not active and enabled");
    return;
  }
  try {
    main_ = std::make_unique<Voice>(sound_, loop_);
  } catch (const std::exception& e) {
    Log::Error(std::string("AudioSource.Play: ") + e.what());
    // The constructor threw before the assignment, so main_ may still hold the earlier voice,
    // which has to be dropped.
    main_.reset();
    return;
  }
  paused_ = false;
  Register();
}

// With no voice there is nothing to pause. One-shots are not affected, here or in Stop.
void AudioSource::Pause() { paused_ = main_ != nullptr; }
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::Stop() {
  main_.reset();
  paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<const SoundData> sound, float volumeScale) {
  if (!sound || !isActiveAndEnabled()) return;
  try {
    // The scale has no upper limit, so a one-shot can be louder than the source's own volume.
    oneShots_.push_back({std::make_unique<Voice>(std::move(sound), false), std::max(0.f, volumeScale)});
  } catch (const std::exception& e) {
    Log::Error(std::string("AudioSource.PlayOneShot: ") + e.what());
    return;
  }
  Register();
}

bool AudioSource::isPlaying() const {
  return (main_ && !paused_ && !main_->ended()) || !oneShots_.empty();
}

double AudioSource::time() const { return main_ ? main_->seconds() : 0; }

void AudioSource::SetTime(double seconds) {
  if (main_) main_->SetSeconds(seconds);
}

void AudioSource::DropEnded() {
  if (main_ && main_->ended()) main_.reset();
  std::erase_if(oneShots_, [](const OneShot& s) { return s.voice->ended(); });
}

void AudioSource::MixInto(float* out, size_t frames, int rate, float master) {
  // Muting sets the gain to 0, yet the voices are still mixed. With volume 0.5, master 0.8 and a
  // one-shot scale of 0.5, the main voice gets 0.4 and the one-shot 0.2.
  const float gain = mute ? 0.f : volume_ * master;
  if (main_ && !paused_) main_->MixInto(out, frames, rate, gain, pitch_);
  for (auto& s : oneShots_) s.voice->MixInto(out, frames, rate, gain * s.scale, pitch_);
  DropEnded();
}

void AudioSource::Skip(size_t frames, int rate) {
  if (main_ && !paused_) main_->Skip(frames, rate, pitch_);
  for (auto& s : oneShots_) s.voice->Skip(frames, rate, pitch_);
  DropEnded();
}

void AudioSource::Start() {
  if (playOnAwake && sound_) Play();
}

// A source that is switched off stops, as on a device.
void AudioSource::OnDisable() {
  // sound_ and the registration are kept, so Play works again once the source is re-enabled.
  main_.reset();
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::OnDestroy() {
  OnDisable();
  if (registered_) {
    Mixer::Instance().Detach(this);
    // Keeps the destructor from detaching a second time.
    registered_ = false;
  }
}

}  // namespace engine::audio
