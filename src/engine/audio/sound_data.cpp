/*
 * Makes a SoundData from encoded bytes by opening them once with libsndfile, taking channels, rate
 * and length from the header and closing the decoder again. The clip and file routes both end in
 * FromBytes, so the same checks cover them. Failure returns nullptr with error set.
 */
#include "engine/audio/sound_data.h"

#include "engine/assets/audio_clip.h"
#include "engine/assets/sound_memory_file.h"
#include "engine/core/file_read.h"

namespace engine::audio {

std::shared_ptr<const SoundData> SoundData::FromBytes(std::string bytes, std::string name,
                                                      std::string& error) {
  std::shared_ptr<SoundData> data(new SoundData());
  // The bytes and the name move in before the open, because io points at data->bytes_ and the
  // error texts read data->name_.
  data->bytes_ = std::move(bytes);
  data->name_ = std::move(name);
  MemoryFile io{&data->bytes_};
  SF_INFO info{};
  SNDFILE* f = sf_open_virtual(&MemoryReadIo(), SFM_READ, &info, &io);
  if (!f) {
    error = "'" + data->name_ + "' is not a sound that can be decoded (WAV, OGG, FLAC, MP3): " + sf_strerror(nullptr);
    return nullptr;
  }
  sf_close(f);
  // Voice divides by the frequency, so a zero rate must not get through; zero frames is accepted.
  if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
    error = "'" + data->name_ + "' has no playable sound data";
    return nullptr;
  }
  data->channels_ = info.channels;
  data->frequency_ = info.samplerate;
  data->frames_ = info.frames;
  return data;
}

std::shared_ptr<const SoundData> SoundData::FromClip(const AudioClip& clip, std::string& error) {
  return FromBytes(clip.bytes(), clip.path().empty() ? clip.name() : clip.path(), error);
}

std::shared_ptr<const SoundData> SoundData::FromFile(const std::string& path, std::string& error) {
  std::string bytes, why;
  if (!ReadWholeFile(path, bytes, why)) {
    error = "cannot read sound file: " + why;
    return nullptr;
  }
  return FromBytes(std::move(bytes), path, error);
}

}  // namespace engine::audio
