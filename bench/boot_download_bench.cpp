// The boot with 200 bundles of 256 KiB to download from a loopback nginx: the launcher's whole update
// flow (update check, version file, packed catalog, size prompt confirmed at once, the download with
// the progress bar, the second pass, the start button) against the download queue alone fetching the
// same 200 bundles from the same server. Both in this process, frames back to back; median of 5 rounds
// taken in turn. The app package carries the sample's built-in resources and packaged content (from
// `hearth pack` of content/), so the launcher's views are built and shown as in the game. Goal: the boot
// at most 1.2 times the queue alone; exits 1 when it is missed.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "bench_clock.h"
#include "engine/assets/catalog.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "host/common/build_settings.h"
#include "host/common/game_define.h"
#include "host/boot/game_launcher.h"
#include "host/boot/hint_view.h"
#include "host/net/downloader.h"
#include "host/net/lzma_sdk.h"
#include "host/net/md5.h"
#include "host/res/res_manager.h"
#include "support/nginx_server.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using hearth::bench::Median;
using hearth::bench::NowMs;
using Game::GameLauncher;

namespace {

// Sets up a content server and an app package in temporary folders, then times two ways of
// fetching the same bundles. RunQueue hands the list straight to the downloader, while RunBoot
// drives the launcher, which has to find the bundles through the catalog. Both share the
// process-wide state of the game classes, so each run resets it first and gets a data folder of
// its own. A failed run returns -1 and ends the bench.
constexpr int kFiles = 200;
constexpr size_t kSize = 256 * 1024;
constexpr int kRounds = 5;
constexpr const char* kAddress = "127.0.0.26";

struct Bundle {
  std::string name, hash;
  uint32_t crc;
};

// The same text is served as online.txt and packaged as version.txt, so the server and the package
// name equal versions.
std::string Version() {
  return "version = {\n  app_ver = '1.0.0',\n  res_ver = 1,\n  platform = 'Android',\n  hotupdate_type = 0,\n"
         "  enable_hotupdate = 'true',\n}\n";
}

// Data folder, game definitions, version information and the downloader's cached list are static,
// so without this a run would start with what the one before it left behind.
void ResetProcessState(const fs::path& data) {
  engine::Application::SetDataFolder(data.string());
  Game::GameDefine::Reset();
  Game::GameDefine::VersionInfo::Reset();
  Common::Utils::Downloader::ResetCachedList();
}

// Ends the engine before the catalog and the resource manager are released. It takes the pointer
// by reference, so the caller's is empty afterwards.
void EndBoot(std::unique_ptr<engine::Engine>& engine) {
  engine.reset();
  engine::Catalog::Shutdown();
  Common::Template::Singleton<Common::Utils::ResManager>::Release();
  Game::GameDefine::Reset();
  Game::GameDefine::VersionInfo::Reset();
  Common::Utils::Downloader::ResetCachedList();
}

// From CheckUpdate to the start button; -1 when the flow stops anywhere else.
double RunBoot(const fs::path& data) {
  ResetProcessState(data);
  auto engine = std::make_unique<engine::Engine>(engine::EngineOptions{1.0 / 60, true});
  // The clock starts after the engine is built; RunQueue does the same, so neither time includes
  // its construction.
  const double t0 = NowMs();
  GameLauncher::Instance()->CheckUpdate();
  // Two minutes at most, so a flow that never reaches the start button ends as a failed run
  // instead of hanging.
  const double deadline = t0 + 120000;
  while (GameLauncher::Instance()->state() != GameLauncher::FlowState::Ready && NowMs() < deadline) {
    // The size prompt is the one hint the flow is expected to show, and it is confirmed at once. A
    // hint in another state ends the loop, and its text is printed below.
    if (Game::HintView::IsOpen()) {
      if (GameLauncher::Instance()->state() != GameLauncher::FlowState::SizePrompt) break;
      Game::HintView::Confirm();
    }
    engine->Step();
  }
  const double t = NowMs() - t0;
  if (GameLauncher::Instance()->state() != GameLauncher::FlowState::Ready)
    std::fprintf(stderr, "boot stopped in state %d: %s\n", static_cast<int>(GameLauncher::Instance()->state()),
                 Game::HintView::lastContent().c_str());
  // Reaching the start button is not enough: all 200 * 262,144 = 52,428,800 bytes must have been
  // downloaded, so a boot that skipped some bundles is not taken for a fast one. This is read
  // before EndBoot clears the state.
  const bool ok = GameLauncher::Instance()->state() == GameLauncher::FlowState::Ready &&
                  GameLauncher::Instance()->downloadedBytes() == kFiles * kSize;
  while (Game::HintView::IsOpen()) Game::HintView::Cancel();
  EndBoot(engine);
  return ok ? t : -1;
}

double RunQueue(const fs::path& data, const std::vector<Bundle>& bundles, const std::string& cdn) {
  ResetProcessState(data);
  // Follows ResetProcessState, because that resets GameDefine, where this address is kept.
  Game::GameDefine::SetASSETS_CDN_URL(cdn);
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  std::vector<std::shared_ptr<Common::Utils::DownloadItem>> items;
  // The items carry the hash, checksum and size that the catalog gives the launcher, and they are
  // built before the clock starts.
  for (const Bundle& b : bundles)
    items.push_back(std::make_shared<Common::Utils::DownloadItem>(cdn + "/" + b.name, Common::Utils::Downloader::CachedDir(),
                                                                  b.hash, b.crc, kSize));
  const double t0 = NowMs();
  auto result = Common::Utils::Downloader::CreateDownload(items);
  while (!result->IsDone() && !Game::HintView::IsOpen()) engine.Step();
  const double t = NowMs() - t0;
  while (Game::HintView::IsOpen()) Game::HintView::Cancel();
  Common::Utils::Downloader::ResetCachedList();
  Game::GameDefine::Reset();
  // A hint view also ends the wait above, so success is asked of the result itself.
  return result->IsSuccess() ? t : -1;
}

}  // namespace

int main() {
  // The variable's presence is what counts: even an empty BENCH_LOG turns the full log on.
  engine::Log::SetFilter(std::getenv("BENCH_LOG") ? engine::LogType::Log : engine::LogType::Error);
  hearth::test::TempDir package, root, work;
  // The folders below root form the path of the cdn address further down, as nginx serves root
  // itself.
  const fs::path cdnFolder = root.path() / "LanternHillStudio" / "Android";
  fs::create_directories(cdnFolder);
  fs::create_directories(package.path() / "aa");

  // The content server: 200 bundles of random bytes, the catalog naming them, packed, its hash.
  std::mt19937 gen(11);
  std::vector<Bundle> bundles;
  nlohmann::json locations = nlohmann::json::array();
  for (int i = 0; i < kFiles; ++i) {
    std::string body(kSize, '\0');
    for (auto& c : body) c = static_cast<char>(gen());
    // Hash and checksum come from the very bytes written to the server's folder, so the catalog
    // entry matches the file.
    Bundle b{"b" + std::to_string(i) + ".bundle", Common::Utils::MD5::OfText(body),
             static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), kSize))};
    hearth::test::WriteFile(cdnFolder / b.name, body);
    // The key contains the hash while the id below uses the plain name: bundle 7 has a key of the
    // form b7_HASH.bundle and is fetched as b7.bundle.
    const std::string key = "b" + std::to_string(i) + "_" + b.hash + ".bundle";
    locations.push_back({{"keys", {key}},
                         {"id", "{Game.GameDefine.ASSETS_CDN_URL}/" + b.name},
                         {"provider", "Engine.BundleProvider"},
                         {"type", "Bundle"},
                         {"data", {{"hash", b.hash}, {"crc", b.crc}, {"bundleName", b.name}, {"bundleSize", kSize}}}});
    bundles.push_back(b);
  }
  const std::string remote = nlohmann::json{{"locatorId", "remote"}, {"locations", locations}}.dump();
  hearth::test::WriteFile(cdnFolder / "catalog_1.json", remote);
  // The hash is that of the plain JSON, not of the packed file made next.
  hearth::test::WriteFile(cdnFolder / "catalog_1.hash", Common::Utils::MD5::OfText(remote));
  LZMASDK::CompressFileLZMA((cdnFolder / "catalog_1.json").string(), (cdnFolder / "catalog_1.7z").string());
  // The JSON was needed as input for the packing; once it is gone the server offers the packed
  // catalog alone.
  fs::remove(cdnFolder / "catalog_1.json");
  hearth::test::WriteFile(cdnFolder / "online.txt", Version());

  // The app package: the sample's built-in resources (the launcher's views) and its packaged content,
  // the runtime settings naming the remote catalog's hash.
  const fs::path sample = work.path() / "sample";
  if (hearth::bench::Spawn({HEARTH_BINARY, "pack", (fs::path(HEARTH_SOURCE_DIR) / "content").string(), sample.string(),
                            "--quiet"}) != 0) {
    std::fprintf(stderr, "hearth pack of the sample failed\n");
    return 1;
  }
  fs::copy(sample / "package" / "Resources", package.path() / "Resources", fs::copy_options::recursive);
  // Only the bundles are taken over. The catalog, its hash, the version and the settings in this
  // folder are written anew below.
  for (const auto& f : fs::directory_iterator(sample / "package" / "aa"))
    if (f.path().extension() == ".bundle") fs::copy_file(f.path(), package.path() / "aa" / f.path().filename());
  const auto sampleCatalog = nlohmann::json::parse(hearth::test::ReadFile(sample / "package" / "aa" / "catalog.json"));
  // Keeps the sample's locations under a new locator id. The text differs from the sample's file,
  // so its hash is taken again.
  const std::string packaged =
      nlohmann::json{{"locatorId", "packaged"}, {"locations", sampleCatalog.at("locations")}}.dump();
  hearth::test::WriteFile(package.path() / "aa" / "catalog.json", packaged);
  hearth::test::WriteFile(package.path() / "aa" / "catalog.hash", Common::Utils::MD5::OfText(packaged));
  hearth::test::WriteFile(package.path() / "aa" / "version.txt", Version());
  // Two catalog locations: the hash on the server, whose address is filled in from GameDefine, and
  // the catalog under the runtime path.
  nlohmann::json settings = {
      {"catalogLocations",
       {{{"keys", {"AddressablesMainContentCatalogRemoteHash"}},
         {"id", "{Game.GameDefine.ASSETS_CDN_URL}/catalog_1.hash"},
         {"provider", "Engine.TextProvider"}},
        {{"keys", {"AddressablesMainContentCatalogCacheHash"}},
         {"id", "{Engine.Catalog.RuntimePath}/catalog.json"},
         {"provider", "Engine.JsonProvider"}}}}};
  hearth::test::WriteFile(package.path() / "aa" / "settings.json", settings.dump());
  engine::Application::SetPackageFolder(package.str());

  Game::BuildSettings s;
  // Points the check and gateway hosts at the loopback address, where the two servers below
  // listen.
  s.devCheckHost = s.pubCheckHost = s.devGatewayHost = s.relGatewayHost = kAddress;
  Game::BuildSettings::Set(s);
  // This process answers the update check on port 8080, while nginx serves the files on port 8000.
  hearth::test::ServeProcess check({root.str(), kAddress, 8080, "", {"--update-answer", "true"}});
  hearth::test::NginxServer nginx({root.str(), kAddress, "", 8000});
  if (!check.ok() || !nginx.ok()) {
    std::fprintf(stderr, "servers: %s %s\n", check.error().c_str(), nginx.error().c_str());
    return 1;
  }
  const std::string cdn = nginx.baseUrl() + "/LanternHillStudio/Android";

  std::vector<double> boots, queues;
  for (int round = 0; round <= kRounds; ++round) {  // round 0 warms caches
    // New folders in each round, so no bundle is there from an earlier one and both sides download
    // everything.
    const fs::path bootData = work.path() / ("boot" + std::to_string(round));
    const fs::path queueData = work.path() / ("queue" + std::to_string(round));
    const double q = RunQueue(queueData, bundles, cdn);
    const double b = RunBoot(bootData);
    std::fprintf(stderr, "round %d: queue %.1f ms, boot %.1f ms\n", round, q, b);
    if (q < 0 || b < 0) {
      std::fprintf(stderr, "round %d failed (queue %.1f ms, boot %.1f ms)\n", round, q, b);
      return 1;
    }
    // Each folder holds some 50 MiB of bundles by now, so they are removed before the next round.
    fs::remove_all(bootData);
    fs::remove_all(queueData);
    if (round > 0) {
      boots.push_back(b);
      queues.push_back(q);
    }
  }
  // With five rounds the median is the third smallest time, so a single slow round does not move
  // it far.
  const double b = Median(boots), q = Median(queues);
  std::printf("boot_download: %d x %zu KiB from loopback nginx, median of %d\n", kFiles, kSize / 1024, kRounds);
  std::printf("  boot, update check to start button  %8.1f ms\n", b);
  std::printf("  download queue alone                %8.1f ms\n", q);
  std::printf("  ratio boot/queue                    %8.2f (goal <= 1.20: %s)\n", b / q, b / q <= 1.2 ? "met" : "NOT met");
  // A boot of 460 ms against a queue of 400 ms gives 1.15 and exits 0; 500 ms would give 1.25 and
  // exit 1.
  return b / q <= 1.2 ? 0 : 1;
}
