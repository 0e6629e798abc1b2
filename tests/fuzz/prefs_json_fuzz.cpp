// prefs.json in the data folder: any bytes read as preferences (or as none) and can be written back.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"

// Stores the input as the preferences file, makes Prefs read it again, asks for values of several
// types and then sets one on top of whatever was read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set up once per process; the process id in the name keeps parallel fuzz jobs out of each
  // other's file.
  static const std::filesystem::path folder = [] {
    auto dir = std::filesystem::temp_directory_path() / ("hearth-prefs-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Application::SetDataFolder(dir.string());
    engine::Log::SetStandardError(false);
    return dir;
  }();
  {
    // The inner block closes the stream, so the bytes are flushed before Reload looks at the file.
    std::ofstream out(folder / "prefs.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::Prefs::Reload();
  (void)engine::Prefs::GetString("CUR_LANG");
  (void)engine::Prefs::GetInt("GAME_AUTH_ID");
  (void)engine::Prefs::GetFloat("SoundVolume");
  (void)engine::Prefs::HasKey("x");
  engine::Prefs::SetInt("fuzz", static_cast<long long>(size));
  return 0;
}
