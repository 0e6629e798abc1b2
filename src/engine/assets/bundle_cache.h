#pragma once
// The engine's cache of bundles fetched by URL: <cache folder>/<bundle name>/<hash>/__data. A file
// enters the cache only whole and with the CRC the catalog recorded: a download goes to a temporary
// file in the version's folder and is renamed to __data after the check.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/download_handler.h"

namespace engine {

class BundleCache {
 public:
  // The cache folder: the persistent data folder + "/" + Catalog::kCacheFolderName, unless set.
  static std::string Folder();
  static void SetFolder(std::string folder);  // empty: back to the default

  // True when a bundle name or hash can name a cache folder (one contained path segment).
  static bool IsValidName(const std::string& name);
  // <folder>/<name>/<hash>/__data, or nothing for a name or hash that would leave the folder.
  static std::optional<std::string> PathOf(const std::string& name, const std::string& hash);
  // The version is there (and, with a non-zero crc, its file's CRC matches; a mismatch removes it).
  static bool IsCached(const std::string& name, const std::string& hash, uint32_t crc = 0);
  static std::vector<std::string> CachedVersions(const std::string& name);
  // Removes one version, or every version of the name (hash empty). True when anything was removed.
  static bool Clear(const std::string& name, const std::string& hash = {});
  static bool ClearAll();
  // Puts bytes in the cache (checked against a non-zero crc); false and the reason on failure.
  static bool Store(const std::string& name, const std::string& hash, uint32_t crc, std::string_view bytes,
                    std::string& error);

  // A download handler that streams the body into the cache as name/hash, checking the crc and that
  // it opens as a bundle before it becomes __data. A failed or cut transfer leaves nothing behind.
  static std::unique_ptr<net::DownloadHandler> MakeDownloadHandler(const std::string& name, const std::string& hash,
                                                                   uint32_t crc);
};

}  // namespace engine
