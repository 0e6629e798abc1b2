/*
 * Lets libsndfile read a sound from a string in memory: each callback gets the MemoryFile as its
 * user pointer, and Seek and Read share its offset.
 */
#include "engine/assets/sound_memory_file.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  int64_t size = static_cast<int64_t>(f->bytes->size());
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->offset : size;
  int64_t to = base + offset;
  if (to < 0) return -1;
  // Seeking past the end stops at the end: 100 bytes, offset 90 and a step of 20 give 100, not
  // 110, and Read then returns 0.
  f->offset = std::min(to, size);
  return f->offset;
}

sf_count_t Read(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  int64_t size = static_cast<int64_t>(f->bytes->size());
  int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, size - f->offset));
  if (n > 0) std::memcpy(ptr, f->bytes->data() + f->offset, static_cast<size_t>(n));
  f->offset += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->offset; }

}  // namespace

// One table can serve several open files, as their state is in the user pointer.
SF_VIRTUAL_IO& MemoryReadIo() {
  static SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
  return io;
}

}  // namespace engine
