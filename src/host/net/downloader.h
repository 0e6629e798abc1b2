#pragma once
// The download queue of changed bundles: at most five at once, each retried, with a cache index that
// remembers across runs which bundle versions are on disk.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/net/download_item.h"

namespace Common::Utils {

class Downloader : public std::enable_shared_from_this<Downloader> {
 public:
  using Item = std::shared_ptr<DownloadItem>;
  static constexpr int DownloadCount = 5;

  static std::string CachedDir();
  static std::string CachedFile();
  static int DownloadingCount() { return downloadingCount_; }

  // The cache index: item key -> item, read on first use.
  static std::map<std::string, Item>& CachedList();
  static bool IsUrlCached(const std::string& url, const std::string& hash, uint32_t crc);
  static std::string GetUrlCachedPath(const std::string& url, const std::string& hash);
  static std::shared_ptr<class DownloadResult> CreateDownload(const std::vector<Item>& downloadItems);
  static void SerializationCachedFile();
  // After a finished bundle: writes the index now, or, when it was written (or a queue started) less
  // than kIndexWriteInterval ago, once that interval has passed (and always when a queue ends).
  static void RequestIndexWrite();
  // Each write is synced to disk (some milliseconds on the main thread), so they are kept at most one a
  // second; a crash costs at most that second of finished bundles, which are then fetched again.
  static constexpr double kIndexWriteInterval = 1.0;
  // Forgets the index in memory, so the next use reads the file again (a new run in the same process).
  static void ResetCachedList();

  int TotalCount() const { return totalCount_; }
  int SucceesCount() const { return succeesCount_; }
  int FailedCount() const { return failedCount_; }
  int DoneCount() const { return static_cast<int>(DoneList.size()); }
  bool IsAbort() const { return isAbort_; }
  // Both count the bundles already held (at their catalog size) and every queued item (at the size the
  // server gave, once known): a queue that succeeds ends with CurrentSize equal to TotalSize.
  uint64_t TotalSize() const;
  uint64_t CurrentSize() const;
  bool IsDone() const { return DoneCount() >= totalCount_; }

  std::deque<Item> DownloadItems;
  std::vector<Item> Downloading;
  std::vector<Item> DoneList;

 private:
  void StartNextDownloadItem();
  void DownLoadItemCompleted(const Item& downloadItem);

  int totalCount_ = 0;
  int succeesCount_ = 0;
  int failedCount_ = 0;
  bool isAbort_ = false;
  uint64_t heldSize_ = 0;  // bundles of the list that were already held
  static inline int downloadingCount_ = 0;
  static inline double lastIndexWrite_ = -1e9;
  static inline bool indexWritePending_ = false;
};

class DownloadResult {
 public:
  explicit DownloadResult(std::shared_ptr<Downloader> downloader = nullptr) : m_Downloader(std::move(downloader)) {}
  bool IsDone() const { return m_Downloader && m_Downloader->IsDone(); }
  bool IsSuccess() const { return IsDone() && m_Downloader->FailedCount() <= 0; }
  uint64_t TotalSize() const { return m_Downloader ? m_Downloader->TotalSize() : 0; }
  uint64_t CurrentSize() const { return m_Downloader ? m_Downloader->CurrentSize() : 0; }
  float Percent() const {
    return TotalSize() == 0 ? 0.f : static_cast<float>(CurrentSize()) / static_cast<float>(TotalSize());
  }
  const std::shared_ptr<Downloader>& downloader() const { return m_Downloader; }

 private:
  std::shared_ptr<Downloader> m_Downloader;
};

}  // namespace Common::Utils
