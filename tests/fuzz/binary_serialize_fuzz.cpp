// Binary saving: any bytes in a saved file load as a value or raise an exception; none crash.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "host/net/binary_serialize.h"

namespace Common::Template {
// Stands before the Deserialize<nlohmann::json> call because a specialization must be declared
// before its first use.
template <>
struct BinaryTypeName<nlohmann::json> {
  static std::string Get() { return "script value"; }
};
}  // namespace Common::Template

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once per process, not per input; the process id keeps parallel runs from writing over
  // each other's file.
  static const std::string file = [] {
    auto dir = std::filesystem::temp_directory_path() / ("hearth-binary-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Application::SetDataFolder(dir.string());
    engine::Log::SetStandardError(false);
    return Common::Template::BinarySerialize::FilePath("saves/slot");
  }();
  {
    // The inner scope closes the stream, so the bytes are written out before Deserialize reads the
    // file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // An exception not derived from std::exception still ends the run.
  try {
    auto v = Common::Template::BinarySerialize::Deserialize<nlohmann::json>("saves/slot");
    (void)v.dump();
  } catch (const std::exception&) {
  }
  return 0;
}
