/*
 * Keeps fetched bundles on disk, one folder per name and hash. Data comes in streamed through
 * CacheDownloadHandler, called as Begin, Write for each piece and then Finish, or in one go
 * through Store. Both write with AtomicFileWriter and put the file in its final place only at
 * Commit, so lookups can take the presence of that file as a sign that it was written in full.
 * Names and hashes become parts of paths, so they are validated before a path is built from them
 * or a folder is removed.
 */
#include "engine/assets/bundle_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/assets/bundle_file.h"
#include "engine/assets/catalog.h"
#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/atomic_file_writer.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// A static inside the function is created on first use, so it is ready even for calls made while
// other statics are being set up.
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}
constexpr const char* kDataName = "__data";

// Streams a body into <name>/<hash>/, becoming __data only when it is whole, has the CRC and opens.
class CacheDownloadHandler : public net::DownloadHandler {
 public:
  CacheDownloadHandler(std::string name, std::string hash, uint32_t crc)
      : name_(std::move(name)), hash_(std::move(hash)), crc_(crc) {}

  bool Begin(const net::ResponseStart& start, std::string& error) override {
    // Clears what an earlier Begin left, so a repeated start neither keeps its partial file nor
    // carries on its CRC.
    writer_.reset();
    crc_so_far_ = 0;
    // The body of an error response is no bundle. It is accepted and thrown away, so the transfer
    // can end with its status and not with a write error.
    if (start.status >= 400) {
      discard_ = true;
      return true;
    }
    discard_ = false;
    auto path = BundleCache::PathOf(name_, hash_);
    if (!path) {
      error = "bundle name " + name_ + " or hash " + hash_ + " leaves the cache folder";
      return false;
    }
    std::error_code ec;
    // The temporary file is made in this same folder, so the folder has to exist before the
    // writer.
    fs::create_directories(fs::path(*path).parent_path(), ec);
    try {
      writer_ = std::make_unique<AtomicFileWriter>(*path);
    } catch (const std::exception& e) {
      error = std::string("cannot write to the bundle cache: ") + e.what();
      return false;
    }
    return true;
  }

  bool Write(const char* data, size_t size, std::string& error) override {
    if (discard_) return true;
    if (!writer_) {
      error = "the bundle cache file is not open";
      return false;
    }
    try {
      writer_->Write(data, size);
    } catch (const std::exception& e) {
      error = std::string("cannot write to the bundle cache: ") + e.what();
      return false;
    }
    // Carries the CRC on from piece to piece: "ab" then "c" gives the same value as "abc" at once,
    // so the size of the pieces doesn't matter.
    crc_so_far_ = Crc32(std::string_view(data, size), crc_so_far_);
    return true;
  }

  bool Finish(bool succeeded, std::string& error) override {
    // With nothing to store, the transfer's own outcome is passed on.
    if (discard_ || !writer_) return succeeded;
    // Moved into a local so that each return below destroys the writer; without Commit the
    // download does not enter the cache.
    auto writer = std::move(writer_);
    if (!succeeded) return false;  // the writer's destructor removes the partial file
    if (crc_ != 0 && crc_so_far_ != crc_) {
      error = "bundle " + name_ + " arrived with CRC " + std::to_string(crc_so_far_) + " where " +
              std::to_string(crc_) + " was expected";
      return false;
    }
    std::string why;
    // Zero is passed because the whole-file CRC was compared just above. Opening still checks the
    // header and the table of contents.
    if (!BundleFile::Open(writer->temporaryPath(), 0, why)) {
      error = "bundle " + name_ + " is damaged: " + why;
      return false;
    }
    try {
      writer->Commit();
    } catch (const std::exception& e) {
      error = std::string("cannot store the bundle: ") + e.what();
      return false;
    }
    return true;
  }

 private:
  std::string name_, hash_;
  uint32_t crc_;
  uint32_t crc_so_far_ = 0;
  bool discard_ = false;
  std::unique_ptr<AtomicFileWriter> writer_;
};

}  // namespace

// Worked out on each call, so SetFolder takes effect at once. Files in the earlier folder are not
// moved.
std::string BundleCache::Folder() {
  if (!FolderOverride().empty()) return FolderOverride();
  return Catalog::CachePath();
}

void BundleCache::SetFolder(std::string folder) { FolderOverride() = std::move(folder); }

// "a/b" is refused for its slash. "." needs its own test: as a hash it would stand for the name's
// folder and not for a version inside it.
bool BundleCache::IsValidName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && IsContainedRelativePath(name);
}

std::optional<std::string> BundleCache::PathOf(const std::string& name, const std::string& hash) {
  if (!IsValidName(name) || !IsValidName(hash)) return std::nullopt;
  return Folder() + "/" + name + "/" + hash + "/" + kDataName;
}

bool BundleCache::IsCached(const std::string& name, const std::string& hash, uint32_t crc) {
  auto path = PathOf(name, hash);
  std::error_code ec;
  if (!path || !fs::is_regular_file(*path, ec)) return false;
  if (crc == 0) return true;
  // Reads the whole file, so passing a CRC makes the lookup cost as much as reading the bundle. A
  // file that can't be read is removed like one that doesn't match.
  auto have = FileCrc32(*path);
  if (have && *have == crc) return true;
  Clear(name, hash);
  return false;
}

std::vector<std::string> BundleCache::CachedVersions(const std::string& name) {
  std::vector<std::string> out;
  if (!IsValidName(name)) return out;
  std::error_code ec;
  // With ec given, a folder that doesn't exist yields an empty walk and so an empty list.
  for (auto& e : fs::directory_iterator(Folder() + "/" + name, ec)) {
    std::string hash = e.path().filename().string();
    if (e.is_directory() && fs::is_regular_file(e.path() / kDataName, ec)) out.push_back(hash);
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

bool BundleCache::Clear(const std::string& name, const std::string& hash) {
  // remove_all deletes whole trees, so a bad name must stop here: an empty one would stand for the
  // cache folder itself.
  if (!IsValidName(name) || (!hash.empty() && !IsValidName(hash))) return false;
  std::error_code ec;
  fs::path p = fs::path(Folder()) / name;
  if (!hash.empty()) p /= hash;
  return fs::remove_all(p, ec) > 0;
}

bool BundleCache::ClearAll() {
  // Only the bundle folders (<name>/<hash>/__data): catalogs and other files of the folder stay.
  bool any = false;
  std::error_code ec;
  // The folders are collected first, so nothing is deleted from a directory that is still being
  // listed.
  std::vector<fs::path> names;
  for (auto& e : fs::directory_iterator(Folder(), ec))
    if (e.is_directory()) names.push_back(e.path());
  for (auto& n : names) {
    bool isBundle = false;
    for (auto& v : fs::directory_iterator(n, ec))
      if (fs::is_regular_file(v.path() / kDataName, ec)) isBundle = true;
    // remove_all stands left of ||, so it runs for each bundle folder even when any is already
    // true.
    if (isBundle) any = fs::remove_all(n, ec) > 0 || any;
  }
  return any;
}

bool BundleCache::Store(const std::string& name, const std::string& hash, uint32_t crc, std::string_view bytes,
                        std::string& error) {
  auto path = PathOf(name, hash);
  if (!path) {
    error = "bundle name " + name + " or hash " + hash + " leaves the cache folder";
    return false;
  }
  // Compared before a folder or file is made, so rejected bytes leave no trace.
  if (crc != 0 && Crc32(bytes) != crc) {
    error = "bundle " + name + " does not have CRC " + std::to_string(crc);
    return false;
  }
  std::error_code ec;
  fs::create_directories(fs::path(*path).parent_path(), ec);
  try {
    // If writing throws, w is destroyed without Commit and the bytes don't reach the final path.
    AtomicFileWriter w(*path);
    w.Write(bytes.data(), bytes.size());
    w.Commit();
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

// Name and hash are not tested here; a bad one makes Begin fail with a reason.
std::unique_ptr<net::DownloadHandler> BundleCache::MakeDownloadHandler(const std::string& name, const std::string& hash,
                                                                        uint32_t crc) {
  return std::make_unique<CacheDownloadHandler>(name, hash, crc);
}

}  // namespace engine
