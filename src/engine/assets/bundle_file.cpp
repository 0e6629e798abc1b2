/*
 * Reads, checks and writes the bundle format: a header, a table of entries and their data. Open
 * and FromMemory both pass their bytes to Parse, then to a CRC check of the whole if one is
 * expected. ParseTable fills the entries, the path index and the data start, on which Find, View,
 * Read and Prefault depend. A mark per entry records that its CRC has matched, so later views skip
 * the sum. BundleWriter collects items and lays them out in the same format.
 */
#include "engine/assets/bundle_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "engine/assets/asset_type_registry.h"
#include "engine/assets/package.h"
#include "engine/core/atomic_file_writer.h"

namespace engine {
namespace {

// Header: magic[8], version u32, entry count u32, table size u64, data size u64, table CRC u32, header
// CRC u32 (of the 36 bytes before it). All numbers little-endian.
constexpr uint64_t kMaxTableSize = 256ull << 20;
// Path length, a path of at least one byte, type, offset, size and CRC: 29 bytes.
constexpr size_t kMinEntrySize = 4 + 1 + 4 + 8 + 8 + 4;

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
// Starts at the highest byte: 01 02 00 00 gives 0x0201, or 513. Without the cast to uint8_t, bytes
// from 0x80 up could be sign-extended and spoil the higher bits.
uint32_t GetU32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}
uint64_t GetU64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[i]);
  return v;
}

// Types 1 to 10 pass without a lookup; others must be registered before the bundle is opened or
// written.
bool KnownType(uint32_t t) { return (t >= 1 && t <= 10) || RegisteredAssetType(static_cast<AssetType>(t)); }

}  // namespace

// Feeds 1 MiB pieces into a running CRC, so the file is never held whole. An interrupted read is
// repeated; other failures give nothing, which keeps them apart from a CRC of 0.
std::optional<uint32_t> FileCrc32(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string buf(1 << 20, '\0');
  uint32_t crc = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    crc = Crc32(std::string_view(buf.data(), static_cast<size_t>(n)), crc);
  }
  ::close(fd);
  return crc;
}

BundleFile::~BundleFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<BundleFile> BundleFile::Open(const std::string& path, uint32_t expectedCrc, std::string& error) {
  std::unique_ptr<BundleFile> b(new BundleFile());
  b->source_ = path;
  // The object owns the descriptor from here, so the early returns close it. It stays open because
  // View asks for the file's current size.
  b->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (b->fd_ < 0) {
    error = "cannot open bundle " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  // A directory can be opened read-only too, and only a regular file has a size that can be relied
  // on for the mapping.
  if (::fstat(b->fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "bundle " + path + " is not a regular file";
    return nullptr;
  }
  b->fileSize_ = static_cast<uint64_t>(st.st_size);
  std::string why;
  b->bytes_ = BundleBytes::MapFile(b->fd_, b->fileSize_, why);
  if (!b->bytes_) {
    error = "cannot read bundle " + path + ": " + why;
    return nullptr;
  }
  // Must come before CheckWholeFile, which walks the entries and needs the data start.
  if (!b->Parse(error)) return nullptr;
  if (expectedCrc != 0 && !b->CheckWholeFile(expectedCrc, error)) return nullptr;
  return b;
}

std::unique_ptr<BundleFile> BundleFile::FromMemory(std::string bytes, uint32_t expectedCrc, std::string& error) {
  std::unique_ptr<BundleFile> b(new BundleFile());
  b->source_ = "memory";
  // Taken before the move below, which may leave the string empty.
  b->fileSize_ = bytes.size();
  b->bytes_ = BundleBytes::Hold(std::move(bytes));
  if (!b->Parse(error)) return nullptr;
  if (expectedCrc != 0 && !b->CheckWholeFile(expectedCrc, error)) return nullptr;
  return b;
}

bool BundleFile::Parse(std::string& error) {
  const std::string_view all = bytes_->all();
  if (all.size() < kHeaderSize) {
    error = "bundle " + source_ + " is truncated: no complete header";
    return false;
  }
  const uint64_t tableSize = GetU64(all.data() + 16);
  std::string_view table;
  // The size field is not verified yet. If it exceeds the file, the table stays empty and
  // ParseTable reports the mismatch, after its magic test has had the chance to say that this is
  // no bundle at all.
  if (tableSize <= all.size() - kHeaderSize) table = all.substr(kHeaderSize, tableSize);
  return ParseTable(all.substr(0, kHeaderSize), table, error);
}

// Gets the CRC of the whole and of each entry in one walk, so views after a successful check need
// not sum the entries again.
bool BundleFile::CheckWholeFile(uint32_t expectedCrc, std::string& error) {
  const std::string_view all = bytes_->all();
  const std::string_view data = all.substr(dataStart_);
  // Small entries are summed twice while they are in the cache; large ones once, their CRC combined.
  constexpr uint64_t kCombineFrom = 64u << 10;
  std::vector<uint8_t> matched(entries_.size(), 0);
  uint32_t crc = Crc32(all.substr(0, dataStart_));
  uint64_t at = 0;
  bool inOrder = true;
  for (size_t i = 0; i < entries_.size() && inOrder; ++i) {
    const BundleEntry& e = entries_[i];
    // Happens when an entry overlaps or precedes the one before it. The marks gathered so far are
    // then discarded, and View checks each entry itself.
    if (e.offset < at) {
      inOrder = false;  // entries that share or reorder bytes: summed as one run below
      break;
    }
    crc = Crc32(data.substr(at, e.offset - at), crc);
    const std::string_view bytes = data.substr(e.offset, e.size);
    const uint32_t own = Crc32(bytes);
    // An entry of 65536 bytes or more is summed once and its CRC joined on; a shorter one is
    // cheaper to sum again.
    crc = e.size < kCombineFrom ? Crc32(bytes, crc) : Crc32Combine(crc, own, e.size);
    // A mismatch is no error here. The mark stays 0, and View reports the entry when it is asked
    // for.
    matched[i] = own == e.crc;
    at = e.offset + e.size;
  }
  crc = inOrder ? Crc32(data.substr(at), crc) : Crc32(all);
  if (crc != expectedCrc) {
    error = "bundle " + source_ + " fails its CRC check (expected " + std::to_string(expectedCrc) + ", found " +
            std::to_string(crc) + ")";
    return false;
  }
  if (inOrder) checked_ = std::move(matched);
  return true;
}

bool BundleFile::ParseTable(std::string_view header, std::string_view table, std::string& error) {
  const std::string what = "bundle " + source_;
  if (std::memcmp(header.data(), kMagic, 8) != 0) {
    error = what + " is not a bundle (bad magic)";
    return false;
  }
  if (GetU32(header.data() + 36) != Crc32(header.substr(0, 36))) {
    error = what + " has a corrupt header";
    return false;
  }
  uint32_t version = GetU32(header.data() + 8);
  if (version != kVersion) {
    error = what + " has format version " + std::to_string(version) + "; this engine reads version " +
            std::to_string(kVersion);
    return false;
  }
  uint32_t count = GetU32(header.data() + 12);
  uint64_t tableSize = GetU64(header.data() + 16);
  uint64_t dataSize = GetU64(header.data() + 24);
  // The order matters: the table size is bounded by the file before it is subtracted. For a file
  // of 100 bytes with a 40-byte header and a table of 30, the data size must be exactly 30.
  if (tableSize > kMaxTableSize || tableSize > fileSize_ - kHeaderSize || table.size() != tableSize ||
      dataSize != fileSize_ - kHeaderSize - tableSize) {
    error = what + " is truncated: " + std::to_string(fileSize_) + " bytes where its header announces " +
            std::to_string(kHeaderSize + tableSize + dataSize);
    return false;
  }
  if (GetU32(header.data() + 32) != Crc32(table)) {
    error = what + " has a corrupt table of contents";
    return false;
  }
  // Tested before the reserve below, so a wrong count cannot ask for a huge allocation. A table of
  // 100 bytes holds at most 100 / 29 = 3 entries.
  if (count > tableSize / kMinEntrySize) {
    error = what + " has a corrupt table of contents (entry count)";
    return false;
  }
  dataStart_ = kHeaderSize + tableSize;
  checked_.clear();
  entries_.clear();
  entries_.reserve(count);
  size_t pos = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (table.size() - pos < 4) break;
    uint32_t len = GetU32(table.data() + pos);
    pos += 4;
    // The 24 bytes are the fixed fields after the path. The ull suffix makes the sum 64-bit, so a
    // length near the 32-bit limit does not wrap.
    if (len == 0 || table.size() - pos < len + 24ull) {
      error = what + " has a corrupt table of contents (entry " + std::to_string(i) + ")";
      return false;
    }
    BundleEntry e;
    e.path.assign(table.data() + pos, len);
    pos += len;
    uint32_t type = GetU32(table.data() + pos);
    e.offset = GetU64(table.data() + pos + 4);
    e.size = GetU64(table.data() + pos + 12);
    e.crc = GetU32(table.data() + pos + 20);
    pos += 24;
    if (!IsContainedRelativePath(e.path)) {
      error = what + " names an entry outside its folder: " + e.path;
      return false;
    }
    if (!KnownType(type)) {
      error = what + ": entry " + e.path + " has unknown type " + std::to_string(type);
      return false;
    }
    e.type = static_cast<AssetType>(type);
    // Written as a subtraction because offset + size could overflow. An empty entry at the very
    // end of the data passes.
    if (e.offset > dataSize || e.size > dataSize - e.offset) {
      error = what + ": entry " + e.path + " lies outside the data";
      return false;
    }
    entries_.push_back(std::move(e));
  }
  // Catches both the early break above and bytes left over after the last entry.
  if (entries_.size() != count || pos != table.size()) {
    error = what + " has a corrupt table of contents (length)";
    entries_.clear();
    return false;
  }
  index_.clear();
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!index_.emplace(entries_[i].path, i).second) {
      error = what + " lists " + entries_[i].path + " twice";
      entries_.clear();
      index_.clear();
      return false;
    }
  }
  checked_.assign(entries_.size(), 0);
  return true;
}

const BundleEntry* BundleFile::Find(std::string_view path) const {
  auto it = index_.find(path);
  return it == index_.end() ? nullptr : &entries_[it->second];
}

std::optional<std::string_view> BundleFile::View(const BundleEntry& entry, std::string& error) const {
  if (fd_ >= 0) {
    // A mapped page past the end of the file cannot be read; a file cut short under its mapping is an
    // error here rather than a fault later.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) < dataStart_ + entry.offset + entry.size) {
      error = "bundle " + source_ + ": cannot read " + entry.path + " (the file is shorter than its table says)";
      return std::nullopt;
    }
  }
  const std::string_view bytes = bytes_->all().substr(dataStart_ + entry.offset, entry.size);
  // Only a reference into entries_ has a mark; a caller's copy of an entry is summed on every
  // view.
  const bool ours = &entry >= entries_.data() && &entry < entries_.data() + entries_.size();
  uint8_t* checked = ours ? &checked_[static_cast<size_t>(&entry - entries_.data())] : nullptr;
  if (!checked || !*checked) {
    if (Crc32(bytes) != entry.crc) {
      error = "bundle " + source_ + ": " + entry.path + " is corrupt (CRC mismatch)";
      return std::nullopt;
    }
    if (checked) *checked = 1;
  }
  return bytes;
}

bool BundleFile::Read(const BundleEntry& entry, std::string& out, std::string& error) const {
  auto bytes = View(entry, error);
  if (!bytes) {
    out.clear();
    return false;
  }
  out.assign(bytes->data(), bytes->size());
  return true;
}

void BundleFile::Prefault(const BundleEntry& entry) const {
  bytes_->Prefault(bytes_->all().substr(dataStart_ + entry.offset, entry.size));
}

// Applies the path and type rules that ParseTable enforces, and refuses a path added before, since
// a bundle with duplicates would not open.
bool BundleWriter::Add(std::string path, AssetType type, std::string bytes) {
  if (!IsContainedRelativePath(path) || !KnownType(static_cast<uint32_t>(type))) return false;
  if (!paths_.insert(path).second) return false;
  items_.push_back({std::move(path), type, std::move(bytes)});
  return true;
}

std::string BundleWriter::Build() const {
  std::vector<const Item*> sorted;
  for (auto& i : items_) sorted.push_back(&i);
  // Sorting by path makes the output independent of the order of the Add calls.
  std::sort(sorted.begin(), sorted.end(), [](const Item* a, const Item* b) { return a->path < b->path; });
  std::string table;
  uint64_t offset = 0;
  for (const Item* i : sorted) {
    PutU32(table, static_cast<uint32_t>(i->path.size()));
    table += i->path;
    PutU32(table, static_cast<uint32_t>(i->type));
    // Offsets count from the start of the data: items of 3 and 5 bytes get 0 and 3, and the data
    // size becomes 8.
    PutU64(table, offset);
    PutU64(table, i->bytes.size());
    PutU32(table, Crc32(i->bytes));
    offset += i->bytes.size();
  }
  std::string out(BundleFile::kMagic, 8);
  PutU32(out, BundleFile::kVersion);
  PutU32(out, static_cast<uint32_t>(sorted.size()));
  PutU64(out, table.size());
  PutU64(out, offset);
  PutU32(out, Crc32(table));
  // At this point the string holds just the 36 bytes this CRC covers, so the table may only be
  // appended afterwards.
  PutU32(out, Crc32(out));
  out.reserve(out.size() + table.size() + offset);
  out += table;
  for (const Item* i : sorted) out += i->bytes;
  return out;
}

// Returns the CRC of the whole file, the value that Open compares with its expected CRC.
uint32_t BundleWriter::Write(const std::string& path) const {
  std::string bytes = Build();
  AtomicFileWriter w(path);
  w.Write(bytes.data(), bytes.size());
  w.Commit();
  return Crc32(bytes);
}

}  // namespace engine
