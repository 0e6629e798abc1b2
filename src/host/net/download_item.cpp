/*
 * Manages one cached asset: decides whether the wanted version is already on disk, downloads it
 * otherwise, checks it, retries failures and converts the item's state to and from JSON.
 * StartDownload either answers at once or starts a transfer, whose end reaches OnAttemptEnded;
 * that method records the new version and calls back, or leads to StartDownload again after a
 * delay or a prompt. The lists m_CachedHash and cachedSizes_ are both keyed by version hash and
 * have to be changed together. Items must be owned by a shared_ptr, since pending transfers and
 * retries keep them alive through it.
 */
#include "host/net/download_item.h"

#include "engine/core/json_quote.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/task.h"
#include "engine/net/download_handler_file.h"
#include "engine/net/web_request.h"
#include "host/common/coroutine_controller.h"
#include "host/common/game_define.h"
#include "host/common/file_helper.h"
#include "host/net/http_manager.h"

namespace Common::Utils {
namespace {

// CRC-32 (zlib's) of a whole file, streamed; nothing when it cannot be read.
std::optional<uint32_t> FileCrc32(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  // With a null buffer zlib returns the starting value of the checksum, which the loop then
  // carries from one chunk to the next.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<unsigned char> buf(1 << 16);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) crc = crc32(crc, buf.data(), static_cast<uInt>(n));
  // fread returns 0 both at the end of the file and on an error, so only this test tells a
  // complete checksum from a partial one. It has to come before fclose.
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return static_cast<uint32_t>(crc);
}

}  // namespace

DownloadItem::DownloadItem(const std::string& url, std::string path, std::string hash, uint32_t crc, uint64_t size)
    : m_Key(GetUrlCachedKey(url)), m_Path(std::move(path)), m_Hash(std::move(hash)), m_Crc(crc), m_RetryCount(4),
      totalSize_(size) {}

// Points the item at a new version and renews its retries. The key, m_IsDone and the lists of
// cached versions stay as they are, which is how StartDownload still knows the old file to delete.
void DownloadItem::UpdateItem(std::string path, std::string hash, uint32_t crc, uint64_t size) {
  m_Path = std::move(path);
  m_Hash = std::move(hash);
  m_Crc = crc;
  totalSize_ = size;
  currentSize_ = 0;
  m_RetryCount = 4;
}

int DownloadItem::TimeoutSeconds(uint64_t size) {
  // An unknown size gives 0, not the 20 second minimum.
  if (size == 0) return 0;
  // Clamping comes before the cast, so even a huge size fits an int. Anything that should take
  // less than 20 seconds at ExpectedSpeed still gets 20.
  return static_cast<int>(std::clamp<uint64_t>(size / ExpectedSpeed, 20, 120));
}

std::string DownloadItem::GetUrlCachedKey(const std::string& url) {
  const std::string prefix = Game::GameDefine::ASSETS_CDN_URL() + "/";
  std::string key = url;
  // Removes each occurrence of the CDN prefix, so a key passed in place of a URL comes back
  // unchanged. The prefix has at least its slash, so each pass shortens the key and the loop ends.
  for (size_t p; (p = key.find(prefix)) != std::string::npos;) key.erase(p, prefix.size());
  return key;
}

std::string DownloadItem::GetDownloadUrl(const std::string& key) { return Game::GameDefine::ASSETS_CDN_URL() + "/" + key; }

// The key up to its last dot: "ui/a.bundle" gives "ui/a", and a key without a dot gives an empty
// name.
std::string DownloadItem::GetCachedFolderName() const {
  auto dot = m_Key.rfind('.');
  return dot == std::string::npos ? std::string() : m_Key.substr(0, dot);
}

// With m_Path "/CatalogCache", key "ui/a.bundle" and hash "h1", the result is the data folder
// followed by "/CatalogCache/ui/a/h1.bundle". Nothing is checked here; StartDownload and
// IsVersionHeld call IsCachePathSafe before they use the path.
std::string DownloadItem::GetCachePath(const std::string& hash) const {
  return engine::Application::DataFolder() + m_Path + "/" + GetCachedFolderName() + "/" + hash + ".bundle";
}

// Tests the three parts that GetCachePath joins, so the two must change together. The leading
// slash is taken off because the containment check works on relative paths.
bool DownloadItem::IsCachePathSafe(const std::string& hash) const {
  // m_Path starts with "/" and is relative to the data folder; the folder name comes from the key.
  if (m_Path.empty() || m_Path.front() != '/' || !engine::IsContainedRelativePath(m_Path.substr(1))) return false;
  const std::string folder = GetCachedFolderName();
  if (!folder.empty() && !engine::IsContainedRelativePath(folder)) return false;
  // The hash must remain a single file name, hence no separators. A NUL would end the path early
  // in C file functions.
  if (hash.find('/') != std::string::npos || hash.find('\\') != std::string::npos || hash == ".." ||
      hash.find('\0') != std::string::npos)
    return false;
  return true;
}

// Answers from the index alone, without looking at the disk. A crc of 0 means that the caller has
// none to compare, so the hash is enough; m_IsDone must be set either way, so during a transfer
// the answer is no.
bool DownloadItem::IsVersionCached(const std::string& hash, uint32_t crc) const {
  for (const auto& [h, c] : m_CachedHash)
    if (h == hash) return m_IsDone && (crc == 0 || crc == c);
  return false;
}

void DownloadItem::UpdateCacedVersion(const std::string& hash, uint32_t crc) {
  for (auto& [h, c] : m_CachedHash)
    if (h == hash) {
      c = crc;
      return;
    }
  m_CachedHash.emplace_back(m_Hash, m_Crc);
}

// Forgets a version in both lists but leaves its file alone. The hash alone decides; the checksum
// argument is ignored.
void DownloadItem::RemoveCachedHashList(const std::string& hash, uint32_t) {
  if (hash.empty()) return;
  std::erase_if(m_CachedHash, [&](const auto& e) { return e.first == hash; });
  std::erase_if(cachedSizes_, [&](const auto& e) { return e.first == hash; });
}

// Nothing is returned for a version whose size was not recorded, such as an index entry without
// m_CachedSize; IsVersionHeld then skips the size comparison.
std::optional<uint64_t> DownloadItem::CachedSize(const std::string& hash) const {
  for (const auto& [h, size] : cachedSizes_)
    if (h == hash) return size;
  return std::nullopt;
}

void DownloadItem::RecordCachedSize(const std::string& hash, uint64_t size) {
  for (auto& [h, s] : cachedSizes_)
    if (h == hash) {
      s = size;
      return;
    }
  cachedSizes_.emplace_back(hash, size);
}

// Confirms the claim of the index against the disk, and drops the entry if the file does not bear
// it out.
bool DownloadItem::IsVersionHeld(const std::string& hash, uint32_t crc) {
  if (!IsVersionCached(hash, crc)) return false;
  bool held = IsCachePathSafe(hash);
  if (held) {
    // The error_code overloads report a file that vanishes or cannot be read as an error value, so
    // such a file counts as not held and throws nothing.
    std::error_code ec;
    const std::string path = GetCachePath(hash);
    held = std::filesystem::is_regular_file(path, ec);
    uint32_t storedCrc = 0;
    for (const auto& [h, c] : m_CachedHash)
      if (h == hash) storedCrc = c;
    // The size is compared only for versions with a checksum and a recorded size; for the others
    // the presence of a regular file is enough. This costs one file query, where computing the CRC
    // would read the whole file.
    if (held && storedCrc != 0) {
      if (auto recorded = CachedSize(hash)) held = std::filesystem::file_size(path, ec) == *recorded && !ec;
    }
  }
  if (!held) {
    engine::Log::WarningFormat("DownloadFile {0}: version {1} is in the cache index but its file is missing or changed; "
                               "it is downloaded again", m_Key, hash);
    // If the entry stayed, StartDownload could take it for an old version to clear away.
    RemoveCachedHashList(hash, crc);
  }
  return held;
}

void DownloadItem::OnDownLooadProgress(float percent, uint64_t compBytes, uint64_t totalBytes) {
  // A total of 0 means that the size is not known, so the announced one is kept. The warning comes
  // before the assignment below because it prints the old value, and once that is replaced,
  // further reports of the same total do not warn again.
  if (totalBytes != 0 && totalBytes != totalSize_)
    engine::Log::WarningFormat("Url->{0} init size->{1} real size->{2}", GetDownloadUrl(m_Key), totalSize_, totalBytes);
  percent_ = percent;
  SetCurrentSize(compBytes);
  if (totalBytes != 0) totalSize_ = totalBytes;
}

// The callback runs before this method returns if the version is held or the request is refused,
// and m_IsDone tells the two apart: true when held, false when refused. Otherwise it runs later,
// from OnAttemptEnded.
void DownloadItem::StartDownload(Completed cb) {
  auto self = shared_from_this();
  if (!m_Hash.empty() && IsVersionHeld(m_Hash, m_Crc)) {
    cb(self);
    return;
  }
  if (m_Hash.empty()) {
    // Without a hash the target would be m_Path itself, a folder path (by default "/CatalogCache"),
    // which is no file of the cache.
    engine::Log::ErrorFormat("DownloadFile refused: key {0} has no hash, so it has no place in the cache", m_Key);
    m_IsDone = false;
    cb(self);
    return;
  }
  if (!IsCachePathSafe(m_Hash)) {
    // A catalog or index entry must not make us write outside the cache folder.
    engine::Log::ErrorFormat("DownloadFile refused: key {0} with hash {1} and path {2} leaves the cache folder", m_Key,
                             m_Hash, m_Path);
    m_IsDone = false;
    cb(self);
    return;
  }
  if (!m_CachedHash.empty()) {
    // One version stays on disk per item. The old hash comes from the index file, which may have been
    // tampered with: nothing outside the cache folder is deleted for it.
    const std::string old = m_CachedHash.front().first;
    if (IsCachePathSafe(old))
      FileHelper::SafeDeleteFile(GetCachePath(old));
    else
      engine::Log::ErrorFormat("DownloadFile {0}: the old version {1} of the cache index leaves the cache folder; "
                               "its file is not deleted", m_Key, old);
    // The entry goes whether or not its file was deleted. The hash was copied out beforehand, so
    // it is still valid for the size list once the front element is gone.
    m_CachedHash.erase(m_CachedHash.begin());
    std::erase_if(cachedSizes_, [&](const auto& e) { return e.first == old; });
  }
  engine::Log::Info("DownloadFile Hash->" + m_Hash + " Path->" + m_Path + "!");
  const std::string target = GetCachePath(m_Hash);
  const int timeout = TimeoutSeconds(totalSize_);
  // Stays false until OnAttemptEnded accepts the file, so an index saved in the meantime does not
  // present the version as complete.
  m_IsDone = false;
  const std::string url = GetDownloadUrl(m_Key);
  engine::Log::Info("DownloadFile " + url + " -> " + target);
  FileHelper::CheckFileDir(target);
  // The validator kept beside a partial file, by this run or an earlier one: with it the transfer asks
  // only for the rest, and the server sends the whole file again if it changed.
  const std::string validator = engine::net::DownloadHandlerFile::StoredValidator(target);
  // Both callbacks hold the shared pointer, so the item outlives the transfer even if its other
  // owners let go.
  HTTPManager::Instance()->DownloadFileResumable(
      url, target, validator, [self, cb, target](Request r) { self->OnAttemptEnded(r, target, cb); },
      [self](float percent, uint64_t comp, uint64_t total) { self->OnDownLooadProgress(percent, comp, total); },
      timeout);
}

// One set of hooks shared by all items, created on first use and so independent of the order in
// which static objects are initialised.
DownloadItem::Links& DownloadItem::links() {
  static Links l;
  return l;
}

// Doubles from half a second: retries 1, 2, 3 and 4 wait 0.5, 1, 2 and 4 seconds. The clamp treats
// anything below 1 as the first retry and stops the growth at 16384 seconds.
double DownloadItem::RetryDelaySeconds(int retry) { return 0.5 * std::ldexp(1.0, std::clamp(retry, 1, 16) - 1); }

// Collects the reason for a failure in why; an empty string means that the file is accepted. On
// failure the callback is not run but passed on to the next attempt, so the caller hears nothing
// until one settles the matter.
void DownloadItem::OnAttemptEnded(const Request& r, const std::string& target, Completed cb) {
  auto self = shared_from_this();
  const std::string url = GetDownloadUrl(m_Key);
  std::string why;
  if (r->IsDone() && r->result() != engine::net::WebRequestResult::Success) {
    why = r->result() == engine::net::WebRequestResult::ProtocolError
              ? "status " + std::to_string(r->responseCode())
              : (r->error().empty() ? std::string("transfer error") : r->error());
  } else if (m_Crc != 0) {
    // Reached only with an expected checksum; m_Crc 0 accepts the file unchecked. An unreadable
    // file counts as a mismatch.
    auto crc = FileCrc32(target);
    if (!crc || *crc != m_Crc) {
      // A bad server must not poison the cache: the file goes and the attempt counts as failed.
      engine::Log::ErrorFormat("DownloadFile {0}: CRC {1} differs from the expected {2}; removed", target,
                               crc ? std::to_string(*crc) : std::string("unreadable"), m_Crc);
      FileHelper::SafeDeleteFile(target);
      why = "CRC mismatch";
    }
  }
  if (!why.empty()) {
    // Only a cut transfer is continued; after an error page or a bad file the next attempt starts over.
    if (r->result() != engine::net::WebRequestResult::ConnectionError)
      engine::net::DownloadHandlerFile::DiscardPartial(target);
    m_IsDone = false;
    // From the 4 set by the constructor and UpdateItem, this allows four automatic retries, five
    // attempts in all.
    if (m_RetryCount > 0) {
      --m_RetryCount;
      const int retry = MaxRetryCount - m_RetryCount;
      const double delay = RetryDelaySeconds(retry);
      engine::Log::WarningFormat("DownloadFile {0} failed: {1}; retry {2} in {3} s", url, why, retry, delay);
      struct Later {
        // The parameters are taken by value so that the coroutine frame owns them during the wait,
        // after OnAttemptEnded has returned and its own variables are gone.
        static engine::Task Run(std::shared_ptr<DownloadItem> item, Completed done, double seconds) {
          co_await engine::Seconds{seconds};
          item->StartDownload(std::move(done));
        }
      };
      CoroutineController::Start(Later::Run(self, std::move(cb), delay));
    } else {
      engine::Log::WarningFormat("DownloadFile {0} failed: {1}; no retries left", url, why);
      // A disk that could not take the file gets its space back; the player's retry starts over.
      auto* file = dynamic_cast<const engine::net::DownloadHandlerFile*>(r->downloadHandler());
      // The cast gives null when the request used another kind of handler, and there is then
      // nothing to discard.
      if (file && file->writeFailed()) engine::net::DownloadHandlerFile::DiscardPartial(target);
      // The count is not renewed here, so if the attempt started from the prompt fails too, the
      // prompt returns without automatic retries.
      if (links().retryPrompt) links().retryPrompt("下载失败，请重试！", [self, cb] { self->StartDownload(cb); });
    }
    return;
  }
  m_IsDone = true;
  // What is on disk is what counts: the queue's sizes add up to the files it stored.
  std::error_code ec;
  // If the size cannot be read, the announced sizes stay and none is recorded, so a later
  // IsVersionHeld checks only that the file exists.
  const uint64_t stored = std::filesystem::file_size(target, ec);
  if (!ec) {
    totalSize_ = stored;
    currentSize_ = stored;
  }
  percent_ = 1;
  UpdateCacedVersion(m_Hash, m_Crc);
  if (!ec) RecordCachedSize(m_Hash, stored);
  // Comes last, so the callback sees the finished state and the updated lists.
  cb(self);
}

// Writes the same members in the same order as AppendIndexEntry; a change to one belongs in the
// other as well. The ordered JSON type keeps the order of insertion.
void to_json(nlohmann::ordered_json& j, const DownloadItem& item) {
  nlohmann::ordered_json hashes = nlohmann::ordered_json::object();
  for (const auto& [h, c] : item.m_CachedHash) hashes[h] = c;
  j = nlohmann::ordered_json{{"m_Key", item.m_Key},         {"m_Path", item.m_Path},
                             {"m_CachedHash", hashes},      {"m_Hash", item.m_Hash},
                             {"m_Crc", item.m_Crc},         {"m_IsDone", item.m_IsDone},
                             {"RetryCount", item.m_RetryCount}, {"TotalSize", item.totalSize_},
                             {"CurrentSize", item.currentSize_}, {"Percent", item.percent_}};
  nlohmann::ordered_json sizes = nlohmann::ordered_json::object();
  for (const auto& [h, size] : item.cachedSizes_) sizes[h] = size;
  j["m_CachedSize"] = sizes;
}

void AppendJsonString(std::string& out, std::string_view s) { engine::AppendJsonQuoted(out, s); }

// Appends the entry as text straight to the output, without building a JSON tree for each item.
// Strings go through the quoting helper, since keys and hashes may contain characters that need
// escaping.
void AppendIndexEntry(std::string& out, const DownloadItem& item) {
  out += "{\"m_Key\":";
  AppendJsonString(out, item.m_Key);
  out += ",\"m_Path\":";
  AppendJsonString(out, item.m_Path);
  out += ",\"m_CachedHash\":{";
  for (size_t i = 0; i < item.m_CachedHash.size(); ++i) {
    if (i) out.push_back(',');
    AppendJsonString(out, item.m_CachedHash[i].first);
    out.push_back(':');
    out += std::to_string(item.m_CachedHash[i].second);
  }
  out += "},\"m_Hash\":";
  AppendJsonString(out, item.m_Hash);
  out += ",\"m_Crc\":" + std::to_string(item.m_Crc);
  out += item.m_IsDone ? ",\"m_IsDone\":true" : ",\"m_IsDone\":false";
  out += ",\"RetryCount\":" + std::to_string(item.m_RetryCount);
  out += ",\"TotalSize\":" + std::to_string(item.totalSize_);
  out += ",\"CurrentSize\":" + std::to_string(item.currentSize_);
  // The JSON library prints the number so that it reads back as the same value, and turns a NaN or
  // infinity into null, which keeps the text valid JSON.
  out += ",\"Percent\":" + nlohmann::json(item.percent_).dump();
  out += ",\"m_CachedSize\":{";
  for (size_t i = 0; i < item.cachedSizes_.size(); ++i) {
    if (i) out.push_back(',');
    AppendJsonString(out, item.cachedSizes_[i].first);
    out.push_back(':');
    out += std::to_string(item.cachedSizes_[i].second);
  }
  out += "}}";
}

namespace {

// A whole number of the index that fits T; anything else (a fraction, a negative or too large number,
// another kind) is an error for the entry, never a wrapped or undefined conversion.
template <typename T>
T WholeNumber(const nlohmann::ordered_json& v, const char* member) {
  constexpr uint64_t kMax = std::numeric_limits<T>::max();
  // Unsigned values must be tested first, because is_number_integer is true for them too and
  // reading a large one as int64_t would change it.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() <= kMax) return static_cast<T>(v.get<uint64_t>());
  } else if (v.is_number_integer()) {
    const int64_t i = v.get<int64_t>();
    if (i >= 0 && static_cast<uint64_t>(i) <= kMax) return static_cast<T>(i);
  } else if (v.is_number_float()) {
    // 2^bits is the first value out of range; every double below it converts exactly when whole.
    const double d = v.get<double>();
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    // So 5.0 is accepted as 5, while 5.5 and -1.0 fall through to the error. A NaN fails the
    // comparisons and ends there too.
    if (d >= 0 && d < limit && std::floor(d) == d) return static_cast<T>(d);
  }
  throw std::out_of_range(std::string(member) + " " + v.dump() + " is not a whole number from 0 to " +
                          std::to_string(kMax));
}

}  // namespace

// Only m_Key is required; other absent members get empty, zero or false values. Retry count, sizes
// and percentage are written but not read back, so they keep what the item already had. Members
// are assigned as they are read, so an entry that throws leaves the item partly filled.
void from_json(const nlohmann::ordered_json& j, DownloadItem& item) {
  if (!j.is_object()) throw std::invalid_argument("the entry is not a JSON object");
  item.m_Key = j.at("m_Key").get<std::string>();
  item.m_Path = j.value("m_Path", std::string());
  item.m_CachedHash.clear();
  if (auto it = j.find("m_CachedHash"); it != j.end() && it->is_object())
    for (auto h = it->begin(); h != it->end(); ++h)
      item.m_CachedHash.emplace_back(h.key(), WholeNumber<uint32_t>(h.value(), "m_CachedHash"));
  item.cachedSizes_.clear();
  if (auto it = j.find("m_CachedSize"); it != j.end() && it->is_object())
    for (auto h = it->begin(); h != it->end(); ++h)
      item.cachedSizes_.emplace_back(h.key(), WholeNumber<uint64_t>(h.value(), "m_CachedSize"));
  item.m_Hash = j.value("m_Hash", std::string());
  item.m_Crc = j.contains("m_Crc") ? WholeNumber<uint32_t>(j.at("m_Crc"), "m_Crc") : 0u;
  // Without this member the item counts as unfinished, so IsVersionCached refuses its versions and
  // the file is fetched again.
  item.m_IsDone = j.value("m_IsDone", false);
}

}  // namespace Common::Utils
