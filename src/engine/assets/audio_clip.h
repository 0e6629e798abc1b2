#pragma once
// An audio clip: the encoded file (WAV, FLAC, Ogg Vorbis, ... as libsndfile reads them) and its
// length, channels and frequency. Samples are decoded by the audio layer when it plays the clip.
#include <string>

#include "engine/assets/asset.h"

namespace engine {

class AudioClip : public Asset {
 public:
  AudioClip(std::string bytes, int channels, int frequency, long long samples);
  AssetType type() const override { return AssetType::AudioClip; }
  Asset* Clone() const override;

  // Reads the header of an audio file; nothing (and the reason in `error`) when it is not one.
  static AudioClip* Decode(std::string bytes, std::string& error);

  const std::string& bytes() const { return bytes_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  long long samples() const { return samples_; }  // frames per channel
  float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0.f; }

 private:
  std::string bytes_;
  int channels_;
  int frequency_;
  long long samples_;
};

}  // namespace engine
