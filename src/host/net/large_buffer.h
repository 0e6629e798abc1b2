#pragma once
// Byte arrays for large results (decrypted files, decoded containers).
#include <cstddef>

#include "host/common/bytes.h"

namespace Common::Utils {

// `size` zero bytes. From 4 MiB on, the memory is taken in one go (transparent huge pages where the system
// offers them, and the pages populated by one call) instead of one page fault per 4 KiB page, which on some
// machines costs more than the work done on the bytes afterwards. Where the system lacks either facility
// the array is an ordinary one.
Bytes NewLargeBytes(size_t size);

}  // namespace Common::Utils
