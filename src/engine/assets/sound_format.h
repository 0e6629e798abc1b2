#pragma once
// The formats a sound may declare. The mixer's work per output frame grows with a clip's channels and
// rate, so a file that claims hundreds of channels or a rate of megahertz is refused when it is read,
// not paid for on every frame it plays.
#include <cstdint>
#include <string>

namespace engine::audio {

inline constexpr int kMinSoundChannels = 1;
inline constexpr int kMaxSoundChannels = 8;  // up to 7.1
inline constexpr int kMinSoundRate = 8000;
inline constexpr int kMaxSoundRate = 192000;

struct SoundHeader {
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
};

// The header of an encoded sound (WAV, OGG, FLAC, MP3): from an Ogg Vorbis file's pages when it is one
// stream of Vorbis, otherwise from libsndfile's open. False with the decoder's reason in `why` when the
// bytes are not a sound it can decode. The bounds below are not checked here.
bool ReadSoundHeader(const std::string& bytes, SoundHeader& header, std::string& why);

// Empty when a sound of `channels` at `rate` Hz with `frames` frames can be played; otherwise why not,
// as a phrase that follows the sound's name ("declares 265 channels; ...").
std::string SoundFormatProblem(int channels, int rate, int64_t frames);

}  // namespace engine::audio
