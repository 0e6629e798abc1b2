/*
 * Keeps a sound file in its encoded form, with the channels, rate and frame count read from its
 * header. The registration sends a bundle entry to DecodeAudioClip, which copies the entry's bytes
 * into a string for Decode. A header that cannot be read, or a format the engine reports a problem
 * with, gives null and a reason.
 */
#include "engine/assets/audio_clip.h"

#include "engine/assets/asset_types.h"
#include "engine/assets/sound_format.h"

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
  audio::SoundHeader h;
  std::string why;
  if (!audio::ReadSoundHeader(bytes, h, why)) {
    error = "not an audio file: " + why;
    return nullptr;
  }
  if (std::string problem = audio::SoundFormatProblem(h.channels, h.rate, h.frames); !problem.empty()) {
    error = "the audio file " + problem;
    return nullptr;
  }
  // The bytes are moved only here, after the header has been read from them and both checks have
  // passed.
  return new AudioClip(std::move(bytes), h.channels, h.rate, static_cast<long long>(h.frames));
}

namespace {

std::unique_ptr<Asset> DecodeAudioClip(const AssetSource& src, std::string& error) {
  return std::unique_ptr<Asset>(AudioClip::Decode(std::string(src.entry.bytes), error));
}

const AssetTypeRegistration kAudioClip{{
    .number = AssetType::AudioClip,
    .name = "AudioClip",
    .endings = {"wav", "ogg", "flac", "mp3"},
    .decode = DecodeAudioClip,
    .cppType = typeid(AudioClip),
    .scriptClass = "Engine.AudioClip",
}};

}  // namespace

}  // namespace engine
