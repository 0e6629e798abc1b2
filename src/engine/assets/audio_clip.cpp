#include "engine/assets/audio_clip.h"

#include <sndfile.h>

#include <cstring>

namespace engine {
namespace {

// libsndfile reads from memory through a virtual file.
struct MemoryFile {
  const std::string* bytes;
  sf_count_t pos = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t size = static_cast<sf_count_t>(f->bytes->size());
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : size;
  sf_count_t to = base + offset;
  if (to < 0 || to > size) return -1;
  f->pos = to;
  return f->pos;
}
sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  sf_count_t size = static_cast<sf_count_t>(f->bytes->size());
  sf_count_t n = std::min(count, size - f->pos);
  if (n <= 0) return 0;
  std::memcpy(ptr, f->bytes->data() + f->pos, static_cast<size_t>(n));
  f->pos += n;
  return n;
}
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

}  // namespace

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
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info;
  std::memset(&info, 0, sizeof info);
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sf) {
    error = std::string("not an audio file: ") + sf_strerror(nullptr);
    return nullptr;
  }
  sf_close(sf);
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = "audio file without channels or sample rate";
    return nullptr;
  }
  return new AudioClip(std::move(bytes), info.channels, info.samplerate, static_cast<long long>(info.frames));
}

}  // namespace engine
