#pragma once
// An encoded sound held in memory (WAV, OGG, FLAC, MP3): its header is read once, and its samples are
// decoded only while it is heard.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace engine::audio {

class SoundData {
 public:
  // Reads the format of `bytes`; nullptr with `error` set when they are not a sound libsndfile can decode,
  // or declare channels or a rate outside sound_format.h's bounds.
  static std::shared_ptr<const SoundData> FromBytes(std::string bytes, std::string name, std::string& error);
  // The sound of an audio clip asset (its encoded bytes, copied; its header as the clip read it).
  static std::shared_ptr<const SoundData> FromClip(const AudioClip& clip, std::string& error);
  static std::shared_ptr<const SoundData> FromFile(const std::string& path, std::string& error);

  const std::string& name() const { return name_; }
  const std::string& bytes() const { return bytes_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int64_t frames() const { return frames_; }
  double length() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0; }

 private:
  SoundData() = default;
  static std::shared_ptr<const SoundData> Make(std::string bytes, std::string name, int channels, int frequency,
                                               int64_t frames, std::string& error);
  std::string name_;
  std::string bytes_;
  int channels_ = 0;
  int frequency_ = 0;
  int64_t frames_ = 0;
};

}  // namespace engine::audio
