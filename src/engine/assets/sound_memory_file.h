#pragma once
// libsndfile's virtual file callbacks over bytes in memory, for reading clips without a file.
#include <sndfile.h>

#include <cstdint>
#include <string>

namespace engine {

// The bytes must outlive every SNDFILE opened over them.
struct MemoryFile {
  const std::string* bytes;
  int64_t offset = 0;
};

SF_VIRTUAL_IO& MemoryReadIo();

}  // namespace engine
