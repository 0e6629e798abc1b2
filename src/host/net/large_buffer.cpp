/*
 * Reserves the memory first, gives the kernel advice on the whole aligned blocks inside it, and
 * sets the size last, so that the bytes are touched after the advice is in place.
 */
#include "host/net/large_buffer.h"

#include <sys/mman.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and nothing changes
#endif

namespace Common::Utils {

Bytes NewLargeBytes(size_t size) {
  Bytes out;
  if (size >= (4u << 20)) {
    out.reserve(size);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(out.data());
    const uintptr_t end = begin + size;
    constexpr uintptr_t kHuge = 2u << 20, kPage = 4096;
    // Rounding up keeps the advised range inside the array: begin 0x7f0000100000 gives
    // 0x7f0000200000.
    const uintptr_t hugeBegin = (begin + kHuge - 1) & ~(kHuge - 1);
    if (end > hugeBegin + kHuge) {
      ::madvise(reinterpret_cast<void*>(hugeBegin), (end - hugeBegin) & ~(kHuge - 1), MADV_HUGEPAGE);
    }
    const uintptr_t pageBegin = (begin + kPage - 1) & ~(kPage - 1);
    if (end > pageBegin + kPage) {
      ::madvise(reinterpret_cast<void*>(pageBegin), (end - pageBegin) & ~(kPage - 1), MADV_POPULATE_WRITE);
    }
  }
  out.resize(size);
  return out;
}

}  // namespace Common::Utils
