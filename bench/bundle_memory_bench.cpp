// Loading and freeing a 64 MiB bundle 100 times through the catalog system (every asset loaded by key,
// every handle released): resident memory must end within 2 MiB of where it began. The peer is the same
// 100 rounds of reading the file whole into memory and freeing it. Prints both growths and their ratio.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "bench_support.h"
#include "engine/assets/bundle_file.h"
#include "engine/assets/catalog.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"

using namespace hearth::bench;

// Builds a package holding one bundle, its catalog and its settings, starts the catalog system on
// it, and reads the process's resident size around two loops, first the peer's and then hearth's.
// The package and data folders must be set before Catalog::Initialize, which finds the catalog
// through them. The handle from initialization is kept until the last reading has been taken.
int main() {
  TempFolder dir;
  constexpr int kEntries = 64;
  constexpr size_t kEntry = 1u << 20;
  constexpr int kRounds = 100;
  const std::string aa = dir.File("package/aa");
  std::filesystem::create_directories(aa);
  nlohmann::json locations = nlohmann::json::array();
  std::vector<std::string> keys;
  {
    engine::BundleWriter w;
    std::string text = WordsText(kEntry, 11);
    for (int i = 0; i < kEntries; ++i) {
      text[0] = static_cast<char>('a' + i % 26);
      keys.push_back("Assets/Mem/part" + std::to_string(i) + ".txt");
      w.Add(keys.back(), engine::AssetType::Text, text);
    }
    // The checksum comes from the writer and goes into the catalog entry, so the two describe the
    // same file.
    uint32_t crc = w.Write(aa + "/mem.bundle");
    // Every asset entry lists this key as its dependency; the spelling must match for the bundle
    // to be found.
    locations.push_back({{"keys", {"mem_0.bundle"}}, {"id", "{Engine.Catalog.RuntimePath}/mem.bundle"},
                         {"provider", "Engine.BundleProvider"}, {"type", "Bundle"},
                         {"data", {{"hash", "0"}, {"crc", crc}, {"bundleName", "mem.bundle"}}}});
    for (auto& k : keys)
      locations.push_back({{"keys", {k}}, {"id", k}, {"provider", "Engine.BundledAssetProvider"}, {"type", "Text"},
                           {"dependencies", {"mem_0.bundle"}}});
  }
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the catalog reads it.
  std::ofstream(aa + "/catalog.json") << nlohmann::json{{"locations", locations}}.dump();
  std::ofstream(aa + "/settings.json")
      << R"({"catalogLocations":[{"id":"{Engine.Catalog.RuntimePath}/catalog.json","provider":"Engine.JsonProvider","type":"LocationMap"}]})";
  engine::Application::SetPackageFolder(dir.File("package"));
  engine::Application::SetDataFolder(dir.File("data"));
  engine::Engine e;
  engine::AsyncOp init = engine::Catalog::Initialize();
  if (!init.WaitForCompletion() || init.Status() != engine::AsyncOpStatus::Succeeded) throw std::runtime_error(init.Error());

  // Peer: read the file whole and free it, 100 times.
  const long peerBefore = VmRssKiB();
  for (int r = 0; r < kRounds; ++r) {
    std::ifstream in(aa + "/mem.bundle", std::ios::binary);
    std::stringstream s;
    // The stream holds one copy and str() below makes another; both are freed within the round.
    s << in.rdbuf();
    if (s.str().size() < kEntries * kEntry) throw std::runtime_error("short read");
  }
  const long peerAfter = VmRssKiB();

  // Read anew after the peer's loop, so memory the peer left resident is not charged to hearth.
  const long before = VmRssKiB();
  long peak = before;
  for (int r = 0; r < kRounds; ++r) {
    std::vector<engine::AsyncOp> ops;
    // All 64 loads are started before the first is waited for.
    for (auto& k : keys) ops.push_back(engine::Catalog::LoadAsset(k));
    for (auto& op : ops)
      if (!op.WaitForCompletion() || op.Status() != engine::AsyncOpStatus::Succeeded) throw std::runtime_error(op.Error());
    // Sampled while every handle is still held, when the whole bundle's assets are loaded.
    peak = std::max(peak, VmRssKiB());
    // Without this release the handles would pile up over the 100 rounds and the growth would
    // measure them.
    for (auto& op : ops) op.Release();
  }
  const long after = VmRssKiB();
  const double growth = (after - before) / 1024.0, peerGrowth = (peerAfter - peerBefore) / 1024.0;
  std::printf("bundle load/free x%d, 64 MiB: resident %.1f MiB before, %.1f MiB peak, %.1f MiB after\n", kRounds,
              before / 1024.0, peak / 1024.0, after / 1024.0);
  // The verdict rests on hearth's growth alone, so shrinking also counts as met. A peer growth of
  // zero prints a ratio of 0 instead of dividing by it.
  std::printf("bundle load/free x%d: hearth grew %.2f MiB, peer grew %.2f MiB, ratio %.2f, limit 2 MiB: %s\n", kRounds,
              growth, peerGrowth, peerGrowth != 0 ? growth / peerGrowth : 0.0, growth <= 2.0 ? "met" : "missed");
  init.Release();
  engine::Catalog::Shutdown();
  return 0;
}
