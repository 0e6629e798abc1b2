#pragma once
// Bundle files (docs/bundle-format.md): a header, a table of contents keyed by asset path, then the
// data. Opening maps the file and reads the header and the table only; an entry's bytes are looked at
// when asked for, and checked against the entry's CRC-32 the first time. The CRC-32 of the whole file is
// what catalogs record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/asset_type.h"
#include "engine/assets/bundle_bytes.h"
#include "engine/assets/crc32.h"

namespace engine {

struct BundleEntry {
  std::string path;  // "Assets/..."
  AssetType type = AssetType::Text;
  uint64_t offset = 0;  // from the start of the data section
  uint64_t size = 0;
  uint32_t crc = 0;  // CRC-32 of the entry's bytes
};

class BundleFile {
 public:
  static constexpr char kMagic[8] = {'H', 'B', 'U', 'N', 'D', 'L', 'E', '\x1a'};
  static constexpr uint32_t kVersion = 1;
  static constexpr size_t kHeaderSize = 40;

  ~BundleFile();
  BundleFile(const BundleFile&) = delete;
  BundleFile& operator=(const BundleFile&) = delete;

  // Opens a file. A non-zero `expectedCrc` is checked against the CRC-32 of the whole file (which reads
  // it once, checking every entry on the way). Nothing and the reason in `error` for a missing,
  // truncated or corrupt bundle.
  static std::unique_ptr<BundleFile> Open(const std::string& path, uint32_t expectedCrc, std::string& error);
  // A bundle held in memory (a download kept whole).
  static std::unique_ptr<BundleFile> FromMemory(std::string bytes, uint32_t expectedCrc, std::string& error);

  const std::string& source() const { return source_; }  // the file path, or "memory"
  const std::vector<BundleEntry>& entries() const { return entries_; }
  const BundleEntry* Find(std::string_view path) const;
  uint64_t fileSize() const { return fileSize_; }

  // The entry's bytes where they lie, checked against its CRC (once). Nothing and the reason for a file
  // that became shorter than its table says or a mismatch. The view lives as long as bytes() does.
  // Safe to call from several threads at once.
  std::optional<std::string_view> View(const BundleEntry& entry, std::string& error) const;
  // A copy of the entry's bytes, checked the same way.
  bool Read(const BundleEntry& entry, std::string& out, std::string& error) const;
  // What keeps the views alive: share it to keep an entry's bytes beyond the file.
  const std::shared_ptr<const BundleBytes>& bytes() const { return bytes_; }
  // Maps the pages of an entry ahead of its check (a read of many large entries).
  void Prefault(const BundleEntry& entry) const;

 private:
  BundleFile() = default;
  // The header and the table of the bytes.
  bool Parse(std::string& error);
  bool ParseTable(std::string_view header, std::string_view table, std::string& error);
  // The whole file's CRC against the expected one, each entry checked in the same pass.
  bool CheckWholeFile(uint32_t expectedCrc, std::string& error);

  std::string source_;
  int fd_ = -1;  // a file's, to see it shrink under its mapping; -1 in memory
  std::shared_ptr<const BundleBytes> bytes_;
  uint64_t fileSize_ = 0;
  uint64_t dataStart_ = 0;
  std::vector<BundleEntry> entries_;
  std::unordered_map<std::string_view, size_t> index_;
  // 1 once an entry's bytes matched its CRC (an entry is touched by one thread at a time).
  mutable std::vector<uint8_t> checked_;
};

// Builds a bundle: entries sorted by path, so the same input gives the same bytes.
class BundleWriter {
 public:
  // False when the path is already there or is not a contained "Assets/..." path.
  bool Add(std::string path, AssetType type, std::string bytes);
  // The whole file's bytes.
  std::string Build() const;
  // Writes atomically (temporary file, then rename); returns the file's CRC-32, throws on failure.
  uint32_t Write(const std::string& path) const;
  size_t size() const { return items_.size(); }

 private:
  struct Item {
    std::string path;
    AssetType type;
    std::string bytes;
  };
  std::vector<Item> items_;
  std::unordered_set<std::string> paths_;  // a duplicate check that stays linear for big bundles
};

// zlib's CRC-32 of a whole file, streamed; nothing when it cannot be read.
std::optional<uint32_t> FileCrc32(const std::string& path);

}  // namespace engine
