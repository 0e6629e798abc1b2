/*
 * Checks a sound's declared format against fixed bounds and words the first problem found, in the
 * order channels, rate, length.
 */
#include "engine/audio/sound_format.h"

namespace engine::audio {

std::string SoundFormatProblem(int channels, int rate, int64_t frames) {
  if (channels < kMinSoundChannels || channels > kMaxSoundChannels)
    return "declares " + std::to_string(channels) + " channels; " + std::to_string(kMinSoundChannels) + " to " +
           std::to_string(kMaxSoundChannels) + " can be played";
  if (rate < kMinSoundRate || rate > kMaxSoundRate)
    return "declares a rate of " + std::to_string(rate) + " Hz; " + std::to_string(kMinSoundRate) + " to " +
           std::to_string(kMaxSoundRate) + " Hz can be played";
  // Zero frames pass, so an empty sound is accepted; both bounds above are inclusive too.
  if (frames < 0) return "declares a negative length";
  return {};
}

}  // namespace engine::audio
