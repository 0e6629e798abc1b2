// The download cache index read from disk: any bytes must load as an index (damaged entries dropped) or
// as an empty one, and every entry loaded must print as an entry that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "host/common/game_define.h"
#include "host/net/downloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    auto dir = std::filesystem::temp_directory_path() / ("hearth-index-fuzz-" + std::to_string(::getpid()));
    engine::Application::SetDataFolder(dir.string());
    engine::Log::SetStandardError(false);
    return dir.string();
  }();
  // A plain write: the index's own writer syncs to disk, which would cost each run milliseconds.
  const std::string file = Common::Utils::Downloader::CachedFile();
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  Common::Utils::Downloader::ResetCachedList();
  auto& list = Common::Utils::Downloader::CachedList();
  for (auto& [key, item] : list) {
    (void)item->IsCachePathSafe(item->m_Hash);
    (void)item->IsVersionCached(item->m_Hash, item->m_Crc);
    std::string printed;
    AppendIndexEntry(printed, *item);
    Common::Utils::DownloadItem back;
    from_json(nlohmann::ordered_json::parse(printed), back);  // throws (and so fails) if it does not read
    if (back.m_Key != item->m_Key || back.m_Hash != item->m_Hash || back.m_Crc != item->m_Crc ||
        back.m_CachedHash != item->m_CachedHash || back.m_IsDone != item->m_IsDone)
      std::abort();
  }
  return 0;
}
