#include "engine/assets/audio_clip.h"

#include <cstring>

#include "engine/assets/sound_memory_file.h"
#include "engine/audio/sound_format.h"

namespace engine {

AudioClip::AudioClip(std::string bytes, int channels, int frequency, long long samples)
    : bytes_(std::move(bytes)), channels_(channels), frequency_(frequency), samples_(samples) {}

Asset* AudioClip::Clone() const {
  auto* c = new AudioClip(bytes_, channels_, frequency_, samples_);
  c->SetPath(path());
  c->SetName(name());
  return c;
}

AudioClip* AudioClip::Decode(std::string bytes, std::string& error) {
  MemoryFile file{&bytes};
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* sf = sf_open_virtual(&MemoryReadIo(), SFM_READ, &info, &file);
  if (!sf) {
    error = std::string("not an audio file: ") + sf_strerror(nullptr);
    return nullptr;
  }
  sf_close(sf);
  if (std::string problem = audio::SoundFormatProblem(info.channels, info.samplerate, info.frames); !problem.empty()) {
    error = "the audio file " + problem;
    return nullptr;
  }
  return new AudioClip(std::move(bytes), info.channels, info.samplerate, static_cast<long long>(info.frames));
}

}  // namespace engine
