#pragma once
// A sound source on a scene object: one clip that plays, pauses and stops, plus one-shot sounds on top.
#include <memory>
#include <vector>

#include "engine/audio/voice.h"
#include "engine/assets/audio_clip.h"
#include "engine/core/component.h"

namespace engine::audio {

class AudioSource : public Behaviour {
 public:
  ~AudioSource() override;

  const std::shared_ptr<const SoundData>& sound() const { return sound_; }
  // Changing the sound stops what the source played.
  void SetSound(std::shared_ptr<const SoundData> sound);
  // The clip asset it plays (its sound is made from the clip's bytes once, when the clip is set).
  AudioClip* clip() const { return clip_.get(); }
  void SetClip(AudioClip* clip);
  void PlayOneShot(AudioClip* clip, float volumeScale = 1);

  float volume() const { return volume_; }
  void SetVolume(float v);
  float pitch() const { return pitch_; }
  void SetPitch(float p);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  // Plays `sound` once over whatever the source plays, at volume × scale.
  void PlayOneShot(std::shared_ptr<const SoundData> sound, float volumeScale = 1);

  // True while the clip or a one-shot plays (a paused clip counts as not playing).
  bool isPlaying() const;
  double time() const;
  void SetTime(double seconds);

  // The mixer's side.
  void MixInto(float* out, size_t frames, int rate, float master);
  void Skip(size_t frames, int rate);
  bool HasVoices() const { return main_ || !oneShots_.empty(); }
  // The clip's voice while it plays or is paused (null when stopped or ended).
  const Voice* voice() const { return main_.get(); }

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Register();
  void DropEnded();
  std::shared_ptr<const SoundData> sound_;
  Ref<AudioClip> clip_;
  std::unique_ptr<Voice> main_;
  struct OneShot {
    std::unique_ptr<Voice> voice;
    float scale;
  };
  std::vector<OneShot> oneShots_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool paused_ = false;
  bool registered_ = false;
};

}  // namespace engine::audio
