/*
 * Decodes a shared SoundData piece by piece through its own libsndfile handle and read offset, so
 * several streams can play the same data.
 */
#include "engine/audio/sound_stream.h"

#include <stdexcept>

namespace engine::audio {

// data_ is declared before io_ in the class, so it is already set when io_ takes the address of
// its bytes.
SoundStream::SoundStream(std::shared_ptr<const SoundData> data) : data_(std::move(data)), io_{&data_->bytes()} {
  SF_INFO info{};
  file_ = sf_open_virtual(&MemoryReadIo(), SFM_READ, &info, &io_);
  if (!file_) throw std::runtime_error("cannot decode sound '" + data_->name() + "': " + sf_strerror(nullptr));
}

SoundStream::~SoundStream() {
  if (file_) sf_close(file_);
}

int64_t SoundStream::Read(float* out, int64_t frames) {
  sf_count_t n = sf_readf_float(file_, out, frames);
  if (n < 0) n = 0;
  position_ += n;
  return n;
}

bool SoundStream::Seek(int64_t frame) {
  sf_count_t at = sf_seek(file_, frame, SEEK_SET);
  if (at < 0) return false;
  position_ = at;
  return true;
}

}  // namespace engine::audio
