#pragma once
// A decoder positioned in one SoundData: reads float frames a piece at a time, so long music is never
// decoded whole.
#include <memory>

#include "engine/audio/sound_data.h"
#include "engine/assets/sound_memory_file.h"

namespace engine::audio {

class SoundStream {
 public:
  // Throws std::runtime_error when the data cannot be opened (it was checked when the data was made).
  explicit SoundStream(std::shared_ptr<const SoundData> data);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Up to `frames` interleaved frames of data().channels() floats; fewer (0) at the end.
  int64_t Read(float* out, int64_t frames);
  // Moves to a frame; false when the format cannot seek there.
  bool Seek(int64_t frame);
  int64_t position() const { return position_; }
  const SoundData& data() const { return *data_; }

 private:
  std::shared_ptr<const SoundData> data_;
  MemoryFile io_;
  SNDFILE* file_ = nullptr;
  int64_t position_ = 0;
};

}  // namespace engine::audio
