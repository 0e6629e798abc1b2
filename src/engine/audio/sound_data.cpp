/*
 * Turns encoded sound bytes into shared, read-only SoundData without decoding samples. A file's
 * contents go through the header reader and then the format check, while a clip brings its known
 * format straight to that check. Each failure returns null and leaves the reason in the error
 * string.
 */
#include "engine/audio/sound_data.h"

#include "engine/assets/audio_clip.h"
#include "engine/assets/sound_format.h"
#include "engine/core/file_read.h"

namespace engine::audio {

std::shared_ptr<const SoundData> SoundData::Make(std::string bytes, std::string name, int channels, int frequency,
                                                 int64_t frames, std::string& error) {
  // The check comes before the moves below because the message still needs the name.
  if (std::string problem = SoundFormatProblem(channels, frequency, frames); !problem.empty()) {
    error = "'" + name + "' " + problem;
    return nullptr;
  }
  // The constructor is private, so std::make_shared could not call it; the object is filled here
  // and becomes const on return.
  std::shared_ptr<SoundData> data(new SoundData());
  data->bytes_ = std::move(bytes);
  data->name_ = std::move(name);
  data->channels_ = channels;
  data->frequency_ = frequency;
  data->frames_ = frames;
  return data;
}

std::shared_ptr<const SoundData> SoundData::FromBytes(std::string bytes, std::string name,
                                                      std::string& error) {
  SoundHeader h;
  std::string why;
  if (!ReadSoundHeader(bytes, h, why)) {
    error = "'" + name + "' is not a sound that can be decoded (WAV, OGG, FLAC, MP3): " + why;
    return nullptr;
  }
  return Make(std::move(bytes), std::move(name), h.channels, h.rate, h.frames, error);
}

// The clip's header was read when the clip was made: its format is taken as it stands, and the samples
// wait for the first frame that is heard.
std::shared_ptr<const SoundData> SoundData::FromClip(const AudioClip& clip, std::string& error) {
  // The path is preferred as the name, so an error points to the file; a clip without one uses its
  // own name.
  return Make(clip.bytes(), clip.path().empty() ? clip.name() : clip.path(), clip.channels(), clip.frequency(),
              clip.samples(), error);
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
