#pragma once
// One bundle of the download queue: where its versions are stored, which it holds, and its download
// with automatic retries.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {
class WebRequest;
}

namespace Common::Utils {

// Appends s as a JSON string (quoted, escaped).
void AppendJsonString(std::string& out, std::string_view s);

class DownloadItem : public std::enable_shared_from_this<DownloadItem> {
 public:
  static constexpr int CacheCount = 1;
  static constexpr int MaxRetryCount = 4;
  static constexpr uint64_t ExpectedSpeed = 102400;

  // Where a download that has used up its retries meets the player: a prompt with the text and a retry.
  // The host's wiring installs the launcher's popup; until then the failure stays in the log.
  struct Links {
    std::function<void(const std::string& text, std::function<void()> retry)> retryPrompt;
  };
  static Links& links();
  // Pause before automatic retry n (1-based): 0.5 s, doubling each time.
  static double RetryDelaySeconds(int retry);

  std::string m_Key;
  std::string m_Path;
  std::vector<std::pair<std::string, uint32_t>> m_CachedHash;  // hash -> CRC, in the order recorded
  std::string m_Hash;
  uint32_t m_Crc = 0;
  bool m_IsDone = false;

  DownloadItem() = default;
  DownloadItem(const std::string& url, std::string path, std::string hash, uint32_t crc, uint64_t size);
  void UpdateItem(std::string path, std::string hash, uint32_t crc, uint64_t size);

  uint64_t TotalSize() const { return totalSize_; }
  void SetTotalSize(uint64_t v) { totalSize_ = v; }
  uint64_t CurrentSize() const { return currentSize_; }
  // Never decreases.
  void SetCurrentSize(uint64_t v) { currentSize_ = std::max(currentSize_, v); }
  float Percent() const { return percent_; }
  void SetPercent(float v) { percent_ = v; }
  int RetryCount() const { return m_RetryCount; }

  // Seconds a download of this size may take: none for an unknown size, else at the expected speed,
  // at least 20 and at most 120.
  static int TimeoutSeconds(uint64_t size);
  static std::string GetUrlCachedKey(const std::string& url);
  static std::string GetDownloadUrl(const std::string& key);
  std::string GetCachedFolderName() const;
  std::string GetCachePath(const std::string& hash) const;
  // False when the key, path or hash would make GetCachePath leave the data folder's cache.
  bool IsCachePathSafe(const std::string& hash) const;

  bool IsVersionCached(const std::string& hash, uint32_t crc) const;
  // IsVersionCached, and its file is there (with a non-zero CRC, also of the size recorded when it was
  // downloaded). A version whose file is gone or changed is forgotten, so it is downloaded again.
  bool IsVersionHeld(const std::string& hash, uint32_t crc);
  // The size recorded for a version when it finished downloading; nothing when none was recorded.
  std::optional<uint64_t> CachedSize(const std::string& hash) const;
  void UpdateCacedVersion(const std::string& hash, uint32_t crc);
  void RemoveCachedHashList(const std::string& hash, uint32_t crc);

  using Completed = std::function<void(std::shared_ptr<DownloadItem>)>;
  void StartDownload(Completed cb);

  friend void to_json(nlohmann::ordered_json& j, const DownloadItem& item);
  // The same members as to_json, printed straight into a JSON text.
  friend void AppendIndexEntry(std::string& out, const DownloadItem& item);
  friend void from_json(const nlohmann::ordered_json& j, DownloadItem& item);

 private:
  void OnDownLooadProgress(float percent, uint64_t compBytes, uint64_t totalBytes);
  int m_RetryCount = 2;
  uint64_t totalSize_ = 0;
  uint64_t currentSize_ = 0;
  float percent_ = 0;
  void OnAttemptEnded(const std::shared_ptr<engine::net::WebRequest>& r, const std::string& target, Completed cb);
  void RecordCachedSize(const std::string& hash, uint64_t size);
  std::vector<std::pair<std::string, uint64_t>> cachedSizes_;  // hash -> size of the file when it was stored
};

}  // namespace Common::Utils
