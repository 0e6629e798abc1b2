/*
 * Finds a sound's channels, rate and length by the cheaper route first, and words the refusal of
 * formats outside the playable bounds.
 */
#include "engine/assets/sound_format.h"

#include "engine/assets/sound_memory_file.h"
#include "engine/assets/ogg_vorbis_header.h"

namespace engine::audio {

bool ReadSoundHeader(const std::string& bytes, SoundHeader& header, std::string& why) {
  if (ReadOggVorbisHeader(bytes, header)) return true;
  // `file` points at `bytes` without copying, and `sf` reads through `file`, so both must live
  // until sf_close.
  MemoryFile file{&bytes};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&MemoryReadIo(), SFM_READ, &info, &file);
  if (!sf) {
    why = sf_strerror(nullptr);
    return false;
  }
  sf_close(sf);
  header = {info.channels, info.samplerate, info.frames};
  return true;
}

// Both limits are inclusive: 8 channels pass, 9 are refused. Zero frames pass.
std::string SoundFormatProblem(int channels, int rate, int64_t frames) {
  if (channels < kMinSoundChannels || channels > kMaxSoundChannels)
    return "declares " + std::to_string(channels) + " channels; " + std::to_string(kMinSoundChannels) + " to " +
           std::to_string(kMaxSoundChannels) + " can be played";
  if (rate < kMinSoundRate || rate > kMaxSoundRate)
    return "declares a rate of " + std::to_string(rate) + " Hz; " + std::to_string(kMinSoundRate) + " to " +
           std::to_string(kMaxSoundRate) + " Hz can be played";
  if (frames < 0) return "declares a negative length";
  return {};
}

}  // namespace engine::audio
