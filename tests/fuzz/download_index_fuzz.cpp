// The download cache index read from disk: any bytes must load as an index or as an empty one.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "host/boot/game_define.h"
#include "host/net/downloader.h"
#include "host/net/file_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    auto dir = std::filesystem::temp_directory_path() / ("hearth-index-fuzz-" + std::to_string(::getpid()));
    engine::Application::SetDataFolder(dir.string());
    engine::Log::SetStandardError(false);
    return dir.string();
  }();
  Common::Utils::FileHelper::SafeWriteAllText(Common::Utils::Downloader::CachedFile(),
                                              std::string(reinterpret_cast<const char*>(data), size));
  Common::Utils::Downloader::ResetCachedList();
  auto& list = Common::Utils::Downloader::CachedList();
  for (auto& [key, item] : list) {
    (void)item->IsCachePathSafe(item->m_Hash);
    (void)item->IsVersionCached(item->m_Hash, item->m_Crc);
  }
  Common::Utils::Downloader::SerializationCachedFile();
  return 0;
}
