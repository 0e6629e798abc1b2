#pragma once
// The bytes of an open bundle: a read-only mapping of its file, or a buffer held in memory. Assets that
// keep views of their entry's bytes share its ownership, so the bytes live as long as the last of them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class BundleBytes {
 public:
  // Maps `size` bytes of an open file. Null and the reason when the system refuses.
  static std::shared_ptr<const BundleBytes> MapFile(int fd, uint64_t size, std::string& error);
  static std::shared_ptr<const BundleBytes> Hold(std::string bytes);

  ~BundleBytes();
  BundleBytes(const BundleBytes&) = delete;
  BundleBytes& operator=(const BundleBytes&) = delete;

  std::string_view all() const { return all_; }
  // Asks the system to map the pages of a range ahead of the reads (a read of every entry).
  void Prefault(std::string_view range) const;

 private:
  BundleBytes() = default;
  std::string held_;
  void* mapping_ = nullptr;
  size_t mappedSize_ = 0;
  std::string_view all_;
};

}  // namespace engine
