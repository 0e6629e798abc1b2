#pragma once
// libsndfile's virtual file callbacks over bytes in memory (read) and over an atomic file (write).
#include <sndfile.h>

#include <cstdint>
#include <vector>

namespace engine::audio {

struct MemoryFile {
  const std::vector<uint8_t>* bytes;
  int64_t offset = 0;
};

SF_VIRTUAL_IO& MemoryReadIo();

}  // namespace engine::audio
