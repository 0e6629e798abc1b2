#include "host/net/downloader.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/core/time.h"
#include "host/common/coroutine_controller.h"
#include "host/common/game_define.h"
#include "host/common/file_helper.h"

namespace Common::Utils {
namespace {

struct Index {
  bool loaded = false;
  std::map<std::string, Downloader::Item> items;
};

Index& TheIndex() {
  static Index index;
  return index;
}

}  // namespace

std::string Downloader::CachedDir() { return std::string("/") + Game::GameDefine::CATALOG_CACHE_FOLDER; }
std::string Downloader::CachedFile() { return engine::Application::DataFolder() + CachedDir() + "/CustomCached.txt"; }

std::map<std::string, Downloader::Item>& Downloader::CachedList() {
  Index& index = TheIndex();
  if (index.loaded) return index.items;
  index.loaded = true;
  index.items.clear();
  const std::string file = CachedFile();
  if (!FileHelper::FileExists(file)) return index.items;
  auto text = FileHelper::SafeReadAllText(file);
  if (!text) return index.items;
  // A damaged index must never stop the boot: it is reported and the downloads start afresh. A damaged
  // entry costs only that entry.
  try {
    auto j = nlohmann::ordered_json::parse(*text);
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      auto item = std::make_shared<DownloadItem>();
      try {
        from_json(it.value(), *item);
      } catch (const std::exception& e) {
        engine::Log::ErrorFormat("The download cache index {0}: entry {1} is unreadable and was dropped: {2}", file,
                                 it.key(), e.what());
        continue;
      }
      index.items[it.key()] = item;
    }
  } catch (const std::exception& e) {
    engine::Log::ErrorFormat("The download cache index {0} is unreadable and was treated as empty: {1}", file, e.what());
    index.items.clear();
  }
  return index.items;
}

void Downloader::ResetCachedList() {
  TheIndex().loaded = false;
  TheIndex().items.clear();
}

bool Downloader::IsUrlCached(const std::string& url, const std::string& hash, uint32_t crc) {
  auto& list = CachedList();
  auto it = list.find(DownloadItem::GetUrlCachedKey(url));
  if (it == list.end()) return false;
  DownloadItem& item = *it->second;
  if (item.IsCachePathSafe(hash) && FileHelper::FileExists(item.GetCachePath(hash))) return item.IsVersionHeld(hash, crc);
  item.RemoveCachedHashList(hash, crc);
  return false;
}

std::string Downloader::GetUrlCachedPath(const std::string& url, const std::string& hash) {
  auto& list = CachedList();
  auto it = list.find(DownloadItem::GetUrlCachedKey(url));
  if (it == list.end() || !it->second->IsCachePathSafe(hash)) return url;
  return it->second->GetCachePath(hash);
}

std::shared_ptr<DownloadResult> Downloader::CreateDownload(const std::vector<Item>& downloadItems) {
  auto d = std::make_shared<Downloader>();
  auto& list = CachedList();
  // Items of one key are one index entry: a second item for a key already in this queue updates that
  // entry instead of queueing it again (two transfers would share one partial file).
  std::map<std::string, uint64_t> heldSizes;
  for (const Item& item : downloadItems) {
    if (!item) continue;
    if (item->m_Path.empty()) item->m_Path = CachedDir();
    auto it = list.find(item->m_Key);
    const bool queued = it != list.end() &&
                        std::find(d->DownloadItems.begin(), d->DownloadItems.end(), it->second) != d->DownloadItems.end();
    if (it == list.end()) {
      list[item->m_Key] = item;
      d->DownloadItems.push_back(item);
      heldSizes.erase(item->m_Key);
    } else if (!it->second->IsVersionHeld(item->m_Hash, item->m_Crc)) {
      it->second->UpdateItem(item->m_Path, item->m_Hash, item->m_Crc, item->TotalSize());
      if (!queued) d->DownloadItems.push_back(it->second);
      heldSizes.erase(item->m_Key);
    } else if (!queued) {
      heldSizes[item->m_Key] = item->TotalSize();
    }
  }
  for (const auto& [key, size] : heldSizes) d->heldSize_ += size;
  // Nothing the index must remember has finished yet: the interval runs from here, so the first bundles
  // of a queue wait like any others (at most one interval; the queue's end writes the index anyway).
  lastIndexWrite_ = engine::Time::realtimeSinceStartup();
  d->succeesCount_ = 0;
  d->failedCount_ = 0;
  d->isAbort_ = false;
  d->totalCount_ = static_cast<int>(d->DownloadItems.size());
  d->StartNextDownloadItem();
  return std::make_shared<DownloadResult>(d);
}

void Downloader::SerializationCachedFile() {
  // Rewritten after every finished bundle, so it is printed directly rather than built as a JSON tree.
  std::string text;
  text.reserve(CachedList().size() * 256 + 2);
  text.push_back('{');
  bool first = true;
  for (const auto& [key, item] : CachedList()) {
    if (!first) text.push_back(',');
    first = false;
    AppendJsonString(text, key);
    text.push_back(':');
    AppendIndexEntry(text, *item);
  }
  text.push_back('}');
  FileHelper::SafeWriteAllText(CachedFile(), text);
  lastIndexWrite_ = engine::Time::realtimeSinceStartup();
  indexWritePending_ = false;
}

void Downloader::RequestIndexWrite() {
  const double now = engine::Time::realtimeSinceStartup();
  if (now - lastIndexWrite_ >= kIndexWriteInterval) {
    SerializationCachedFile();
    return;
  }
  if (indexWritePending_) return;
  indexWritePending_ = true;
  // Many bundles finishing close together share one write; at most one interval of them is at risk.
  struct Later {
    static engine::Task Run() {
      co_await engine::Until(
          [] { return engine::Time::realtimeSinceStartup() - lastIndexWrite_ >= kIndexWriteInterval; });
      if (indexWritePending_) SerializationCachedFile();
    }
  };
  CoroutineController::Start(Later::Run());
}

uint64_t Downloader::TotalSize() const {
  uint64_t sum = heldSize_;
  for (const auto& i : DownloadItems) sum += i->TotalSize();
  for (const auto& i : Downloading) sum += i->TotalSize();
  for (const auto& i : DoneList) sum += i->TotalSize();
  return sum;
}

uint64_t Downloader::CurrentSize() const {
  uint64_t sum = heldSize_;
  for (const auto& i : DownloadItems) sum += i->CurrentSize();
  for (const auto& i : Downloading) sum += i->CurrentSize();
  for (const auto& i : DoneList) sum += i->CurrentSize();
  return sum;
}

void Downloader::StartNextDownloadItem() {
  if (DoneCount() < totalCount_ && !DownloadItems.empty()) {
    auto self = shared_from_this();
    // An item already held completes at once and starts the next itself, so the room is looked at anew
    // for each start.
    while (!DownloadItems.empty() && Downloading.size() < static_cast<size_t>(DownloadCount) && DoneCount() < totalCount_) {
      Item item = DownloadItems.front();
      DownloadItems.pop_front();
      Downloading.push_back(item);
      ++downloadingCount_;
      item->StartDownload([self](Item done) { self->DownLoadItemCompleted(done); });
    }
  } else if (DoneCount() >= totalCount_) {
    if (indexWritePending_) SerializationCachedFile();
    engine::Log::Info("Download Completed!!");
    engine::Log::InfoFormat("Download Succees Count->{0}!!", succeesCount_);
    engine::Log::InfoFormat("Download Failed Count->{0}!!", failedCount_);
  }
}

void Downloader::DownLoadItemCompleted(const Item& downloadItem) {
  std::erase(Downloading, downloadItem);
  if (downloadItem->m_IsDone) {
    ++succeesCount_;
    RequestIndexWrite();
    engine::Log::Info("Download Item Success!!");
  } else {
    isAbort_ = true;
    ++failedCount_;
    engine::Log::Info("Download Item Failed!!");
  }
  DoneList.push_back(downloadItem);
  if (isAbort_ && Downloading.empty()) {
    while (!DownloadItems.empty()) {
      DoneList.push_back(DownloadItems.front());
      DownloadItems.pop_front();
      ++failedCount_;
    }
  }
  StartNextDownloadItem();
}

}  // namespace Common::Utils
