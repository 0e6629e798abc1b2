// 10,000 queued AAS_Load requests for distinct text assets of one bundle, pumped 100 per frame by the
// scheduler, then AUnload of their owner; against the same assets read straight from the bundle reader
// (the bundle opened, each asset loaded, the bundle unloaded). Prints the cost per load of both and their
// ratio, and for reference the raw entry reads of the bundle file and the catalog system's own loads of
// the same keys without the resource manager. Heap allocations are counted too (every operator new of
// this process), and printed per load for each path; so are the instructions per load of both paths
// (callgrind, when valgrind is installed: this program run again with one round and with two of one
// path alone, the difference divided by the loads, so that the set-up is not counted).
//
//   res_manager_load_bench [--only=hearth|reader|raw|catalog] [--rounds=N]   (for profiling one path)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "bench_support.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_file.h"
#include "engine/assets/catalog.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "host/common/game_scheduler.h"
#include "host/res/asset_catalog_ex.h"
#include "host/res/res_manager.h"

namespace fs = std::filesystem;
using hearth::bench::Median;
using hearth::bench::NowMs;

// Counting allocator: every allocation of this process passes through here. The replaced operators
// pair malloc with free by design, which GCC cannot see through once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
thread_local unsigned long long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return ::operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr int kAssets = 10000;
constexpr size_t kTextSize = 512;
constexpr int kRounds = 7;

std::string Key(int i) { return "Assets/Res/Text/Many/t" + std::to_string(i) + ".txt"; }

struct Owner {};

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  int rounds = kRounds;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::atoi(argv[i] + 9);
    } else {
      std::fprintf(stderr, "usage: %s [--only=hearth|reader|raw|catalog] [--rounds=N]\n", argv[0]);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  if (rounds < 1 || (!only.empty() && only != "hearth" && only != "reader" && only != "raw" && only != "catalog")) {
    std::fprintf(stderr, "bad --only or --rounds; see --help\n");
    return 2;
  }
  engine::Log::SetFilter(engine::LogType::Error);  // as a run with the debug switch off
  hearth::bench::TempFolder tmp;
  const fs::path package = tmp.File("package");
  fs::create_directories(package / "aa");
  engine::Application::SetPackageFolder(package.string());
  engine::Application::SetDataFolder(tmp.File("data"));

  // One bundle with the texts, its catalog and the runtime settings.
  engine::BundleWriter writer;
  const std::string words = hearth::bench::WordsText(kTextSize * kAssets);
  for (int i = 0; i < kAssets; ++i) writer.Add(Key(i), engine::AssetType::Text, words.substr(i * kTextSize, kTextSize));
  const std::string bundlePath = (package / "aa" / "texts.bundle").string();
  const uint32_t crc = writer.Write(bundlePath);
  const std::string hash = "0123456789abcdef0123456789abcdef";
  const std::string bundleKey = "texts_" + hash + ".bundle";
  nlohmann::json locations = nlohmann::json::array();
  locations.push_back({{"keys", {bundleKey}},
                       {"id", "{Engine.Catalog.RuntimePath}/texts.bundle"},
                       {"provider", engine::providers::kBundle},
                       {"type", "Bundle"},
                       {"data", {{"hash", hash}, {"crc", crc}, {"bundleName", "texts.bundle"},
                                 {"bundleSize", fs::file_size(bundlePath)}}}});
  for (int i = 0; i < kAssets; ++i)
    locations.push_back({{"keys", {Key(i)}}, {"id", Key(i)}, {"provider", engine::providers::kBundledAsset},
                         {"type", "Text"}, {"dependencies", {bundleKey}}});
  const std::string catalog = nlohmann::json{{"locations", locations}}.dump();
  hearth::bench::WriteBytes((package / "aa" / "catalog.json").string(), catalog.data(), catalog.size());
  const std::string settings =
      R"({"catalogLocations":[{"keys":["local"],"id":"{Engine.Catalog.RuntimePath}/catalog.json","provider":"Engine.JsonProvider"}]})";
  hearth::bench::WriteBytes((package / "aa" / "settings.json").string(), settings.data(), settings.size());

  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  auto init = engine::Catalog::Initialize();
  if (!init.WaitForCompletion(30) || init.Status() != engine::AsyncOpStatus::Succeeded) {
    std::fprintf(stderr, "catalog initialisation failed: %s\n", init.Error().c_str());
    return 1;
  }
  Common::Extend::AssetCatalogEx::Init();
  Common::Extend::AssetCatalogEx::ResetTransformFunc();
  auto res = Common::Utils::ResManager::Instance();
  res->GetAssetBundleMap(catalog);
  Game::GameScheduler::Instance();  // pumps the load queue every frame

  std::vector<std::string> keys;
  for (int i = 0; i < kAssets; ++i) keys.push_back(Key(i));

  size_t bytesSeen = 0;
  std::vector<double> unloadOurs, unloadPeer;  // the unloading part of each run, ms
  auto ours = [&]() -> double {
    auto owner = std::make_shared<Owner>();
    int done = 0;
    size_t bytes = 0;
    long long frames = 0;
    const double t0 = NowMs();
    for (const auto& key : keys) {
      res->AAS_Load<engine::TextAsset>(key, owner, [&](engine::TextAsset* t) {
        ++done;
        if (t) bytes += t->text().size();
      }, Common::Utils::CatalogAssetLoadType::LoadAsset);
    }
    while (done < kAssets) {
      engine.Step();
      if (++frames > 100000) return -1;
    }
    const double unloadFrom = NowMs();
    res->AUnload(owner);
    const double t = NowMs() - t0;
    unloadOurs.push_back(NowMs() - unloadFrom);
    if (bytes != kTextSize * kAssets || !res->m_dictCatalogAssetInfo.empty() || engine::Bundle::AllLoaded().size() != 0)
      return -1;
    bytesSeen = bytes;
    return t;
  };
  auto peer = [&]() -> double {
    const double t0 = NowMs();
    std::string error;
    engine::Bundle* bundle = engine::Bundle::LoadFromFile(bundlePath, crc, error);
    if (!bundle) return -1;
    size_t bytes = 0;
    for (const auto& key : keys) {
      auto* t = dynamic_cast<engine::TextAsset*>(bundle->LoadAsset(key, engine::ResultType::Text));
      if (t) bytes += t->text().size();
    }
    const double unloadFrom = NowMs();
    bundle->Unload(true);
    delete bundle;
    const double t = NowMs() - t0;
    unloadPeer.push_back(NowMs() - unloadFrom);
    return bytes == kTextSize * kAssets ? t : -1;
  };
  auto raw = [&]() -> double {
    const double t0 = NowMs();
    std::string error;
    auto file = engine::BundleFile::Open(bundlePath, crc, error);
    if (!file) return -1;
    size_t bytes = 0;
    std::string out;
    for (const auto& key : keys) {
      if (const auto* entry = file->Find(key); entry && file->Read(*entry, out, error)) bytes += out.size();
    }
    const double t = NowMs() - t0;
    return bytes == kTextSize * kAssets ? t : -1;
  };

  // For reference: the catalog system's own loads of the same keys, without the resource manager.
  auto direct = [&]() -> double {
    std::vector<engine::AsyncOp> ops;
    ops.reserve(kAssets);
    const double t0 = NowMs();
    for (const auto& key : keys) ops.push_back(engine::Catalog::LoadAsset(key, engine::ResultType::Text));
    for (size_t waited = 0; waited < ops.size();) {
      if (ops[waited].IsDone()) ++waited;
      else engine.Step();
    }
    for (auto& op : ops) op.Release();
    return NowMs() - t0;
  };

  // Each path's allocations in its last round, per load.
  auto counted = [](const auto& run, double& perLoad) {
    const unsigned long long before = allocations;
    const double t = run();
    perLoad = static_cast<double>(allocations - before) / kAssets;
    return t;
  };
  std::vector<double> o, p, r, d;
  double allocOurs = 0, allocPeer = 0, allocRaw = 0, allocDirect = 0;
  const auto wanted = [&](const char* path) { return only.empty() || only == path; };
  for (int round = 0; round < rounds; ++round) {
    if (wanted("reader")) p.push_back(counted(peer, allocPeer));
    if (wanted("hearth")) o.push_back(counted(ours, allocOurs));
    if (wanted("raw")) r.push_back(counted(raw, allocRaw));
    if (wanted("catalog")) d.push_back(counted(direct, allocDirect));
    for (const auto* times : {&o, &p, &r})
      if (!times->empty() && times->back() < 0) {
        std::fprintf(stderr, "a run failed (hearth %.1f, reader %.1f, raw %.1f)\n", o.empty() ? 0 : o.back(),
                     p.empty() ? 0 : p.back(), r.empty() ? 0 : r.back());
        return 1;
      }
  }
  if (!only.empty()) {
    const auto& times = only == "hearth" ? o : only == "reader" ? p : only == "raw" ? r : d;
    std::printf("res_manager_load --only=%s: %8.2f us per load, median of %d\n", only.c_str(),
                Median(times) * 1000.0 / kAssets, rounds);
    return 0;
  }
  const double ho = Median(o), hp = Median(p), hr = Median(r), hd = Median(d);
  const double perOurs = ho * 1000.0 / kAssets, perPeer = hp * 1000.0 / kAssets, perRaw = hr * 1000.0 / kAssets;
  std::printf("res_manager_load: %d queued text loads (%zu bytes each) of one bundle, 100 started per frame, then AUnload; "
              "median of %d\n", kAssets, kTextSize, rounds);
  std::printf("  hearth ResManager        %8.2f us per load (%.1f ms), %5.1f allocations per load\n", perOurs, ho,
              allocOurs);
  std::printf("  bundle reader, assets    %8.2f us per load (%.1f ms), %5.1f allocations per load\n", perPeer, hp,
              allocPeer);
  std::printf("  bundle file, raw reads   %8.2f us per load (%.1f ms), %5.1f allocations per load, for reference\n",
              perRaw, hr, allocRaw);
  std::printf("  catalog system alone     %8.2f us per load (%.1f ms), %5.1f allocations per load, for reference\n",
              hd * 1000.0 / kAssets, hd, allocDirect);
  std::printf("  of which unloading: hearth %.2f us, reader %.2f us per load\n", Median(unloadOurs) * 1000.0 / kAssets,
              Median(unloadPeer) * 1000.0 / kAssets);
  std::printf("  ratio hearth/reader      %8.2f\n", perOurs / perPeer);
  (void)bytesSeen;
  // Instructions per load: one round against two, of each path alone.
  if (!hearth::bench::HaveValgrind()) {
    std::printf("  instructions per load: need valgrind (apt-get install valgrind)\n");
    return 0;
  }
  hearth::bench::TempFolder profiles;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto perLoad = [&](const char* path) -> double {
    long long ir[2];
    for (int n = 1; n <= 2; ++n) {
      ir[n - 1] = hearth::bench::CountInstructions(
          {self, std::string("--only=") + path, "--rounds=" + std::to_string(n)},
          profiles.File(std::string(path) + std::to_string(n) + ".out"));
      if (ir[n - 1] < 0) return -1;
    }
    return static_cast<double>(ir[1] - ir[0]) / kAssets;
  };
  const double irOurs = perLoad("hearth"), irPeer = perLoad("reader");
  if (irOurs < 0 || irPeer < 0) {
    std::printf("  instructions per load: callgrind failed\n");
    return 1;
  }
  std::printf("  instructions per load    hearth %.0f, reader %.0f, ratio %.2f\n", irOurs, irPeer, irOurs / irPeer);
  return 0;
}
