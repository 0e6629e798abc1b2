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

// Empty when a sound of `channels` at `rate` Hz with `frames` frames can be played; otherwise why not,
// as a phrase that follows the sound's name ("declares 265 channels; ...").
std::string SoundFormatProblem(int channels, int rate, int64_t frames);

}  // namespace engine::audio
