#include "engine/assets/bundle_bytes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace engine {

std::shared_ptr<const BundleBytes> BundleBytes::MapFile(int fd, uint64_t size, std::string& error) {
  std::shared_ptr<BundleBytes> b(new BundleBytes());
  if (size == 0) return b;  // nothing to map; the header check reports the empty file
  void* at = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (at == MAP_FAILED) {
    error = std::string("cannot map it: ") + std::strerror(errno);
    return nullptr;
  }
  b->mapping_ = at;
  b->mappedSize_ = static_cast<size_t>(size);
  b->all_ = std::string_view(static_cast<const char*>(at), b->mappedSize_);
  return b;
}

std::shared_ptr<const BundleBytes> BundleBytes::Hold(std::string bytes) {
  std::shared_ptr<BundleBytes> b(new BundleBytes());
  b->held_ = std::move(bytes);
  b->all_ = b->held_;
  return b;
}

BundleBytes::~BundleBytes() {
  if (mapping_) ::munmap(mapping_, mappedSize_);
}

void BundleBytes::Prefault(std::string_view range) const {
  if (!mapping_ || range.empty()) return;
  // Whole pages; one call instead of a fault per few pages. Older kernels refuse it, which only costs
  // the faults.
  static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto from = reinterpret_cast<uintptr_t>(range.data()) & ~(page - 1);
  auto to = reinterpret_cast<uintptr_t>(range.data() + range.size());
  ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_READ);
}

}  // namespace engine
