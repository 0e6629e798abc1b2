// Fuzz target for the analytics receiver of `hearth serve`: any body is answered 200 or 400 (the file is
// writable), a refused one writes nothing, and a taken one appends exactly the events it reports, each a
// line that reads back as an object with a string id.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "serve/analytics_receiver.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path file = [] {
    auto dir = fs::temp_directory_path() / ("hearth-analytics-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / "events.jsonl";
  }();
  std::ofstream(file, std::ios::trunc).close();
  hearth::serve::AnalyticsReceiver receiver;
  std::string error;
  if (!receiver.Open(file.string(), error)) std::abort();

  auto answer = receiver.Receive(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = ReadAll(file);
  if (answer.status == 400) {
    if (!written.empty()) std::abort();
    return 0;
  }
  if (answer.status != 200) std::abort();
  const auto reply = nlohmann::json::parse(answer.body, nullptr, false);
  if (!reply.is_object() || !reply["received"].is_number_unsigned()) std::abort();
  size_t lines = 0;
  std::istringstream in(written);
  for (std::string line; std::getline(in, line); ++lines) {
    const auto event = nlohmann::json::parse(line, nullptr, false);
    if (!event.is_object() || !event.contains("id") || !event["id"].is_string()) std::abort();
  }
  if (lines != reply["received"].get<size_t>() || (!written.empty() && written.back() != '\n')) std::abort();
  return 0;
}
