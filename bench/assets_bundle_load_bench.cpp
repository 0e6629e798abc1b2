// LoadAssetSync of the direct-bundle manager against opening the bundle file and loading the asset
// directly: cold (the bundle not yet open) and warm (already loaded), in one run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_file.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "host/res/assets_bundle_manager.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Builds a small package with a manifest and one bundle, then times the manager and a bare bundle
// on this one key, which sits among 200 filler assets. Each round has a cold part, where the
// bundle is opened, read and unloaded on every pass, and a warm part, where it stays open. The
// best of seven rounds is kept for each of the four figures and printed as two ratios.
constexpr const char* kKey = "Assets/Res/UI/Login/LoginView.txt";

double Us(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

}  // namespace

// Exits 1 as soon as a load yields nothing. The ratios are only printed, so a missed target does
// not change the exit code.
int main() {
  // Only errors are logged, which keeps log output out of the timed loops.
  engine::Log::SetFilter(engine::LogType::Error);
  engine::Engine e;
  hearth::test::TempDir dir;
  fs::create_directories(dir.path() / "package/assets");
  fs::create_directories(dir.path() / "data");
  engine::Application::SetPackageFolder((dir.path() / "package").string());
  engine::Application::SetDataFolder((dir.path() / "data").string());
  {
    engine::BundleWriter root;
    // The root bundle's manifest lists the login bundle with an empty entry, that is, with no
    // further data about it.
    root.Add("Assets/AssetBundleManifest", engine::AssetType::Data, R"({"bundles": {"res_ui_login.pkg": {}}})");
    root.Write((dir.path() / "package/assets/AssetBundles").string());
    engine::BundleWriter b;
    for (int i = 0; i < 200; ++i) b.Add("Assets/Res/UI/Login/item" + std::to_string(i) + ".txt", engine::AssetType::Text, std::string(256, 'x'));
    b.Add(kKey, engine::AssetType::Text, "the login view");
    b.Write((dir.path() / "package/assets/res_ui_login.pkg").string());
  }
  const std::string file = (dir.path() / "package/assets/res_ui_login.pkg").string();
  auto manager = Common::Utils::AssetsBundleManager::Instance();

  constexpr int kCold = 300, kWarm = 200000;
  double coldManager = 1e18, coldDirect = 1e18, warmManager = 1e18, warmDirect = 1e18;
  for (int r = 0; r < 7; ++r) {
    auto t0 = Clock::now();
    for (int i = 0; i < kCold; ++i) {
      if (!manager->LoadAssetSync(kKey)) return 1;
      // Unloading inside the loop makes the next pass open the file again; without it only the
      // first of the 300 passes would be cold.
      manager->GetAssetBundleInfo("res_ui_login.pkg")->Unload(true);
    }
    auto t1 = Clock::now();
    for (int i = 0; i < kCold; ++i) {
      std::string error;
      engine::Bundle* b = engine::Bundle::LoadFromFile(file, 0, error);
      if (!b || !b->LoadAsset(kKey)) return 1;
      // The direct side unloads and deletes on each pass as well, so both cold figures include the
      // teardown.
      b->Unload(true);
      delete b;
    }
    auto t2 = Clock::now();
    coldManager = std::min(coldManager, Us(t0, t1) / kCold);
    coldDirect = std::min(coldDirect, Us(t1, t2) / kCold);

    engine::Bundle* warm = engine::Bundle::LoadFromFile(file, 0, *new std::string());
    auto t3 = Clock::now();
    // The cold loop left the manager's bundle unloaded, so the first pass here opens it again.
    // Spread over 200,000 passes that hardly counts: 300 us would add 1.5 ns to each.
    for (int i = 0; i < kWarm; ++i)
      if (!manager->LoadAssetSync(kKey)) return 1;
    auto t4 = Clock::now();
    for (int i = 0; i < kWarm; ++i)
      if (!warm->LoadAsset(kKey)) return 1;
    auto t5 = Clock::now();
    warm->Unload(true);
    delete warm;
    // Microseconds times 1000 over the passes gives nanoseconds per call: 20,000 us for 200,000
    // loads is 100 ns.
    warmManager = std::min(warmManager, Us(t3, t4) * 1000 / kWarm);
    warmDirect = std::min(warmDirect, Us(t4, t5) * 1000 / kWarm);
  }
  std::printf("LoadAssetSync through the manager: cold %.2f us vs opening the bundle and loading directly %.2f us, "
              "ratio %.2f (target <= 1.30); warm %.1f ns vs %.1f ns, ratio %.2f\n",
              coldManager, coldDirect, coldManager / coldDirect, warmManager, warmDirect, warmManager / warmDirect);
  manager->UnloadAll(true);
  return 0;
}
