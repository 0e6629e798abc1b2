#pragma once
// libsndfile's virtual file callbacks over bytes in memory (read) and over an atomic file (write).
#include <sndfile.h>

#include <cstdint>
#include <string>

namespace engine::audio {

struct MemoryFile {
  const std::string* bytes;
  int64_t offset = 0;
};

SF_VIRTUAL_IO& MemoryReadIo();

}  // namespace engine::audio
