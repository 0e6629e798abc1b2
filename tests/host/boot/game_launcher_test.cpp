// The launcher's boot flow against real loopback servers: the update check, the version file, the
// catalog check and download, the bundle download and the start button.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/assets/bundle_cache.h"
#include "engine/assets/catalog.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/net/http_client.h"
#include "host/common/build_settings.h"
#include "host/common/game_define.h"
#include "host/boot/game_launcher.h"
#include "host/boot/hint_view.h"
#include "host/net/downloader.h"
#include "host/common/file_helper.h"
#include "host/net/lzma_sdk.h"
#include "host/net/md5.h"
#include "host/res/res_manager.h"
#include "../res/res_content.h"
#include "support/serve_process.h"

namespace {

using Game::GameLauncher;
using Game::HintView;
using hearth::test::BundleSpec;
using hearth::test::ServeProcess;
using hearth::test::TempDir;
using hearth::test::WriteFile;
using State = GameLauncher::FlowState;
namespace fs = std::filesystem;

// Writes a version table for either side, the package or the server. res_ver is fixed at 7, which
// the size prompt later shows as "(7)", and the switch is written as a quoted word, not as a bare
// boolean.
std::string VersionText(const std::string& appVer, int hotUpdateType, bool enable = true) {
  return "version = {\n  app_ver = '" + appVer + "',\n  res_ver = 7,\n  platform = 'Android',\n  hotupdate_type = " +
         std::to_string(hotUpdateType) + ",\n  enable_hotupdate = '" + (enable ? "true" : "false") + "',\n}\n";
}

// A run goes Use, optional edits to the files, StartServers, Boot, then StepUntilSettled. Use must
// come first because it sets the address the servers bind to and writes the files they serve.
// Shutdown ends the run but leaves the folders, so another Boot in the same test starts from what
// the previous one cached.
class LauncherFlow : public ::testing::Test {
 protected:
  // One loopback address per test: the update check and the gateway listen on fixed ports.
  std::string address;
  // Listed unchanged in both the packaged and the server's catalog, so it adds nothing to the
  // download size.
  BundleSpec packaged{"ui_main.bundle", "0123456789abcdef0123456789abcdef",
                      {{"Assets/Res/Text/hello.txt", {engine::AssetType::Text, "hello"}}}};
  // Listed by the server alone, so it is what an update has to fetch. Size and CRC are not given
  // here; the tests read them from this spec after Use has written the bundle.
  BundleSpec pets{"pets.bundle", "fedcba9876543210fedcba9876543210",
                  {{"Assets/Res/Pets/cat.txt", {engine::AssetType::Text, std::string(3000, 'c')}}}};
  // Declared before the servers and the engine, so these folders are destroyed after the things
  // that use them.
  TempDir package_, data_, cdnRoot_;
  std::unique_ptr<ServeProcess> check_, cdn_;
  std::unique_ptr<engine::Engine> engine_;
  std::string remoteCatalog;

  // The server's root is two levels up, so these folder names are part of the request path, as in
  // the fault rule for pets.bundle further down.
  fs::path CdnFolder() const { return cdnRoot_.path() / "LanternHillStudio" / "Android"; }
  std::string CachePath() const { return Game::GameDefine::ASSET_CACHED_PATH(); }

  // Prepares both sides of an update: the installed package and the server's content. By default
  // both are at 1.0.0, which leads the flow on to the catalog comparison. It may be called again
  // within a test; the files it writes are then put back to their starting state.
  void Use(const std::string& addr, const std::string& appVer = "1.0.0", int type = 0, bool enable = true) {
    address = addr;
    Game::BuildSettings s;
    // The four hosts share one address, so the port alone tells the update check (8080) from the
    // content gateway (8000).
    s.devCheckHost = s.pubCheckHost = s.devGatewayHost = s.relGatewayHost = address;
    Game::BuildSettings::Set(s);
    engine::Application::SetPackageFolder(package_.str());
    engine::Application::SetDataFolder(data_.str());
    // The resets come after the folders and hosts are set, so that nothing held from an earlier
    // run outlives the change.
    Game::GameDefine::Reset();
    Game::GameDefine::VersionInfo::Reset();
    Common::Utils::Downloader::ResetCachedList();
    // Language files stand-in: the key followed by every placeholder.
    GameLauncher::links().localize = [](const std::string& key) { return key + " {0} {1} {2}"; };

    fs::create_directories(package_.path() / "aa");
    hearth::test::WriteBundle(packaged, (package_.path() / "aa" / packaged.name).string());
    nlohmann::json local = nlohmann::json::array();
    // The entry holds a placeholder, not an address, so the catalog text and its hash stay the
    // same whichever loopback address the run uses.
    hearth::test::AddCatalogEntries(local, packaged, "{Game.GameDefine.ASSETS_CDN_URL}/" + packaged.name);
    // Dumped once and used for both the file and its hash, so the two cannot differ.
    const std::string packagedCatalog = nlohmann::json{{"locatorId", "packaged"}, {"locations", local}}.dump();
    WriteFile(package_.path() / "aa" / "catalog.json", packagedCatalog);
    WriteFile(package_.path() / "aa" / "catalog.hash", Common::Utils::MD5::OfText(packagedCatalog));
    WriteFile(package_.path() / "aa" / "version.txt", VersionText(appVer, type, enable));
    WriteFile(package_.path() / "aa" / "settings.json", hearth::test::PackagedRuntimeSettings());

    fs::create_directories(CdnFolder());
    // The bundle is written before the catalog, whose entry is made from the same spec.
    hearth::test::WriteBundle(pets, (CdnFolder() / pets.name).string());
    WriteCdnCatalog(pets);
    // Equal to the default installed version; tests that need another outcome overwrite or remove
    // this file before Boot.
    WriteFile(CdnFolder() / "online.txt", VersionText("1.0.0", 0));
  }

  // The server's catalog: the packaged bundle unchanged plus `remote`.
  void WriteCdnCatalog(const BundleSpec& remote) {
    nlohmann::json locations = nlohmann::json::array();
    hearth::test::AddCatalogEntries(locations, packaged, "{Game.GameDefine.ASSETS_CDN_URL}/" + packaged.name);
    hearth::test::AddCatalogEntries(locations, remote, "{Game.GameDefine.ASSETS_CDN_URL}/" + remote.name);
    // Kept in a member so that tests can compare the catalog in the cache with the exact text that
    // was served.
    remoteCatalog = nlohmann::json{{"locatorId", "remote"}, {"locations", locations}}.dump();
    const auto json = CdnFolder() / "catalog_1.json";
    WriteFile(json, remoteCatalog);
    // The hash is that of the unpacked JSON, not of the .7z, so it can be compared with the cached
    // file after unpacking.
    WriteFile(CdnFolder() / "catalog_1.hash", Common::Utils::MD5::OfText(remoteCatalog));
    LZMASDK::CompressFileLZMA(json.string(), (CdnFolder() / "catalog_1.7z").string());
    // Leaves just the packed form on the server: a client that asked for the plain JSON would find
    // nothing.
    fs::remove(json);
  }

  // The update check on the release list's port, the content gateway on the development one.
  void StartServers(bool withCheck = true, std::string cdnFaults = "") {
    // Without the check nothing listens on port 8080 unless the test has put its own server there,
    // as the faulty-answer test does.
    if (withCheck) {
      check_ = std::make_unique<ServeProcess>(ServeProcess::Options{
          cdnRoot_.str(), address, 8080, "", {"--update-answer", "true"}});
      ASSERT_TRUE(check_->ok()) << check_->error();
    }
    cdn_ = std::make_unique<ServeProcess>(ServeProcess::Options{cdnRoot_.str(), address, 8000, cdnFaults, {}});
    ASSERT_TRUE(cdn_->ok()) << cdn_->error();
  }

  // The engine must exist first, since the stepping helpers use it. CheckUpdate merely starts the
  // flow; it advances as frames are stepped.
  void Boot() {
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{1.0 / 60, true});
    GameLauncher::Instance()->CheckUpdate();
  }
  // Ends the run as the process would, keeping the files.
  void Shutdown() {
    // Open popups hold actions on this run's launcher: closed while it lives.
    while (engine_ && HintView::IsOpen()) HintView::Cancel();
    // Runs after the popups are closed and before the shared catalog and resource manager are
    // released. A test may call Shutdown itself and TearDown calls it again: the engine is null by
    // then, so the popup loop is skipped.
    engine_.reset();
    engine::Catalog::Shutdown();
    Common::Template::Singleton<Common::Utils::ResManager>::Release();
    Game::GameDefine::Reset();
    Game::GameDefine::VersionInfo::Reset();
    Common::Utils::Downloader::ResetCachedList();
  }

  void TearDown() override {
    Shutdown();
    GameLauncher::links().localize = nullptr;
    Game::BuildSettings::Set(Game::BuildSettings{});
    // Shutdown has already reset this once, but the build settings changed after that.
    Game::GameDefine::Reset();
  }

  GameLauncher* launcher() { return GameLauncher::Instance(); }

  // Steps frames until the condition holds or the deadline passes.
  template <typename Pred>
  bool StepUntil(Pred done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    // The condition is tested before the clock, so one that already holds returns true without
    // stepping a frame. The steady clock keeps the limit independent of changes to the system
    // time.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine_->Step();
      // Waits briefly for network activity between frames instead of spinning; skipped once the
      // condition holds, so a finished wait ends at once.
      if (!done()) engine::net::HttpClient::WaitForActivity(2);
    }
    return true;
  }
  // Waits until the flow stops: at the start button or at a prompt.
  bool StepUntilSettled() {
    // An open popup counts as settled whatever its kind, so callers check the state afterwards to
    // learn which prompt it is. After a Confirm the helper can be used again, because the answered
    // popup has closed.
    return StepUntil([&] { return launcher()->state() == State::Ready || HintView::IsOpen(); });
  }
  // The cache is asked by URL, hash and CRC together. The URL starts with the gateway's, so this
  // must be called before Shutdown resets it.
  bool BundleCached(const BundleSpec& b) {
    return Common::Utils::Downloader::IsUrlCached(Game::GameDefine::ASSETS_CDN_URL() + "/" + b.name, b.hash, b.crc);
  }
  // Looks in the server's own output, so a restarted server counts just the requests of the new
  // run. A server that was not started gives false.
  bool Requested(const std::unique_ptr<ServeProcess>& server, const std::string& path) {
    return server && server->output().find(path) != std::string::npos;
  }
};

TEST_F(LauncherFlow, HotUpdateDisabledEntersWithoutAnyRequest) {
  Use("127.0.13.31", "1.0.0", 0, /*enable=*/false);
  // Both servers do run, so the missing requests below come from the switch in the version file
  // and not from a failed connection.
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  EXPECT_EQ(launcher()->state(), State::Ready);
  EXPECT_FALSE(HintView::IsOpen());
  EXPECT_FALSE(Requested(check_, "/releases"));
  EXPECT_FALSE(Requested(cdn_, "online.txt"));
  EXPECT_TRUE(Game::GameDefine::ASSETS_CDN_URL().empty());
}

// The gateway address comes with the update check's answer. With nobody listening there the flow
// has no place to ask for online.txt, and it goes to the start button without a prompt.
TEST_F(LauncherFlow, NoUpdateServerEntersWithThePackagedContent) {
  Use("127.0.13.32");
  StartServers(/*withCheck=*/false);
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  EXPECT_EQ(launcher()->state(), State::Ready);
  EXPECT_FALSE(HintView::IsOpen());
  EXPECT_TRUE(Game::GameDefine::ASSETS_CDN_URL().empty()) << "no gateway without an answer";
  EXPECT_FALSE(Requested(cdn_, "online.txt"));
}

// Rows of the version comparison: the installed app against the server's "online.txt".
TEST_F(LauncherFlow, VersionComparisonDecidesWhatFollows) {
  struct Row {
    const char* installed;
    int type;
    std::string online;  // empty: no file on the server
    State expected;
    bool popup, cancel, cacheEmptied;
  };
  const std::vector<Row> rows = {
      {"1.0.0", 0, "", State::Ready, false, false, false},                   // online.txt missing
      {"1.0.0", 0, "this is { not a table", State::Ready, false, false, false},  // damaged
      {"1.0.0", 0, "version = { platform = 'Android' }", State::Ready, false, false, false},  // no app_ver
      {"1.2.0", 0, VersionText("1.0.0", 0), State::Ready, false, false, true},   // installed newer
      {"1.0.0", 0, VersionText("1.2.10", 0), State::Ready, false, false, false},  // older, type 0
      {"1.0.0", 1, VersionText("1.2.10", 0), State::StorePrompt, true, true, false},
      {"1.0.0", 2, VersionText("1.2.10", 0), State::StorePrompt, true, false, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.installed) + " type " + std::to_string(row.type) + " online: " + row.online);
    Use("127.0.13." + std::to_string(40 + n++), row.installed, row.type);
    if (row.online.empty()) fs::remove(CdnFolder() / "online.txt");
    else WriteFile(CdnFolder() / "online.txt", row.online);
    // Files with and without a dot in the name: emptying the cache takes every one of them.
    WriteFile(fs::path(CachePath()) / "Sub" / "old.bin", "stale");
    WriteFile(fs::path(CachePath()) / "Sub" / "__data", "stale");
    WriteFile(fs::path(CachePath()) / "CustomCachedIndex", "stale");
    StartServers();
    Boot();
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(launcher()->state(), row.expected);
    EXPECT_EQ(HintView::IsOpen(), row.popup);
    if (row.popup) {
      EXPECT_EQ(HintView::cancelShown(), row.cancel);
      EXPECT_NE(HintView::lastContent().find("TXT_TIPS_UPDATE_STORE"), std::string::npos);
    }
    for (const char* stale : {"Sub/old.bin", "Sub/__data", "CustomCachedIndex"})
      EXPECT_EQ(fs::exists(fs::path(CachePath()) / stale), !row.cacheEmptied) << stale;
    EXPECT_FALSE(Requested(cdn_, "catalog_1.7z")) << "no catalog fetched unless versions are equal";
    EXPECT_FALSE(Game::GameDefine::ASSETS_CDN_URL().empty()) << "the gateway was given";
    if (row.popup && row.cancel) {
      HintView::Cancel();
      EXPECT_EQ(launcher()->state(), State::Ready) << "continue enters the game";
    }
    Shutdown();
    check_.reset();
    cdn_.reset();
  }
}

TEST_F(LauncherFlow, ChangedCatalogDownloadsThenTheSecondRunDownloadsNothing) {
  Use("127.0.13.33");
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  // The next checks read the popup's text, so a flow that stopped elsewhere ends the test here.
  ASSERT_EQ(launcher()->state(), State::SizePrompt);
  EXPECT_NE(HintView::lastContent().find("v.1.0.0(7)"), std::string::npos) << HintView::lastContent();
  // The size is that of pets.bundle alone: the packaged bundle is in the server's catalog too but
  // needs no download.
  EXPECT_NE(HintView::lastContent().find(GameLauncher::FormatSize(static_cast<float>(pets.size))), std::string::npos);
  EXPECT_FALSE(HintView::cancelShown());
  EXPECT_TRUE(Requested(cdn_, "catalog_1.7z"));
  HintView::Confirm();
  ASSERT_TRUE(StepUntil([&] { return launcher()->state() == State::Ready || HintView::IsOpen(); }));
  EXPECT_EQ(launcher()->state(), State::Ready);
  EXPECT_TRUE(BundleCached(pets));
  // The cached file must match the JSON from before packing, which proves that it was unpacked
  // whole. A missing file reads as "" and fails the comparison.
  EXPECT_EQ(Common::Utils::MD5::OfFile(CachePath() + "/catalog_1.json").value_or(""),
            Common::Utils::MD5::OfText(remoteCatalog));
  EXPECT_TRUE(fs::exists(CachePath() + "/version.txt")) << "equal versions keep the server's file";

  // Second start: the cached catalog is intact and the bundle is there.
  Shutdown();
  // New servers start with empty output, so the requests of the first run cannot be mistaken for
  // those of the second.
  check_.reset();
  cdn_.reset();
  // Use is not called again: it would rewrite the server's files, and the hosts it set are still
  // in place because Shutdown leaves the build settings alone.
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  EXPECT_EQ(launcher()->state(), State::Ready);
  EXPECT_FALSE(HintView::IsOpen()) << "no size prompt";
  EXPECT_FALSE(Requested(cdn_, "catalog_1.7z")) << "catalog loaded from the cache";
  EXPECT_FALSE(Requested(cdn_, pets.name)) << "nothing downloaded again";
}

// A data folder whose name contains "json" keeps the catalog's hash, packed and unpacked files in the
// cache folder: only the file name has its ".json" replaced.
TEST_F(LauncherFlow, ADataFolderNamedWithJsonKeepsTheCatalogFilesInTheCache) {
  Use("127.0.13.39");
  const fs::path data = data_.path() / "myjson_data";
  engine::Application::SetDataFolder(data.string());
  Game::GameDefine::Reset();
  Game::GameDefine::VersionInfo::Reset();
  ASSERT_NE(CachePath().find("myjson_data"), std::string::npos);
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  EXPECT_EQ(launcher()->state(), State::SizePrompt) << "the catalog was downloaded, unpacked and loaded";
  EXPECT_EQ(Common::Utils::FileHelper::SafeReadAllText(CachePath() + "/catalog_1.hash").value_or(""),
            Common::Utils::MD5::OfText(remoteCatalog));
  EXPECT_TRUE(fs::exists(CachePath() + "/catalog_1.7z"));
  EXPECT_EQ(Common::Utils::MD5::OfFile(CachePath() + "/catalog_1.json").value_or(""),
            Common::Utils::MD5::OfText(remoteCatalog));
  for (const auto& entry : fs::directory_iterator(data_.path()))
    EXPECT_EQ(entry.path().filename(), "myjson_data") << "nothing written beside the data folder";
}

TEST_F(LauncherFlow, DamagedCachedCatalogIsFetchedAgain) {
  Use("127.0.13.34");
  // A cached catalog whose hash matches the server's but whose bytes do not.
  fs::create_directories(CachePath());
  // One trailing space keeps the JSON valid but changes its MD5. A flow that trusted the stored
  // .hash file, or merely tried to parse the catalog, would accept this copy.
  WriteFile(fs::path(CachePath()) / "catalog_1.json", remoteCatalog + " ");
  WriteFile(fs::path(CachePath()) / "catalog_1.hash", Common::Utils::MD5::OfText(remoteCatalog));
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  // The catalog fetched in its place lists pets.bundle, which is not cached, so the flow reaches
  // the size prompt as on a first run.
  EXPECT_EQ(launcher()->state(), State::SizePrompt);
  EXPECT_TRUE(Requested(cdn_, "catalog_1.7z"));
  EXPECT_EQ(Common::Utils::MD5::OfFile(CachePath() + "/catalog_1.json").value_or(""),
            Common::Utils::MD5::OfText(remoteCatalog));
}

// A catalog that cannot be fetched or unpacked does not hold the player up: the flow ends at the
// start button, whereas a missing remote hash brings up the retry prompt.
TEST_F(LauncherFlow, PackedCatalogUnreachableOrNotPackedEntersTheGame) {
  const char* cases[] = {"missing", "not LZMA", "truncated"};
  for (int broken = 0; broken < 3; ++broken) {
    SCOPED_TRACE(cases[broken]);
    // Addresses 35 and 36 serve the first two cases; the third takes 39 because 37 and 38 belong
    // to the tests that follow.
    Use("127.0.13." + std::to_string(broken == 2 ? 39 : 35 + broken));
    const fs::path packed = CdnFolder() / "catalog_1.7z";
    if (broken == 0) fs::remove(packed);
    if (broken == 1) WriteFile(packed, "plain text, not packed");
    // The first half is kept, so the file begins as a real archive and unpacking fails part of the
    // way through.
    if (broken == 2) WriteFile(packed, hearth::test::ReadFile(packed).substr(0, fs::file_size(packed) / 2));
    StartServers();
    Boot();
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(launcher()->state(), State::Ready);
    EXPECT_FALSE(fs::exists(CachePath() + "/catalog_1.json")) << "no half-written catalog";
    Shutdown();
    check_.reset();
    cdn_.reset();
  }
}

TEST_F(LauncherFlow, RemoteHashMissingShowsTheRetryPrompt) {
  Use("127.0.13.37");
  fs::remove(CdnFolder() / "catalog_1.hash");
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  EXPECT_EQ(launcher()->state(), State::RetryPrompt);
  EXPECT_NE(HintView::lastContent().find("TXT_TIPS_UPDATE_FAIL"), std::string::npos);
  // Confirm retries the step: with the hash back on the server the flow goes on.
  WriteCdnCatalog(pets);
  HintView::Confirm();
  // Confirm has closed the retry popup, so this waits for the next stop and does not return on the
  // old one.
  ASSERT_TRUE(StepUntilSettled());
  EXPECT_EQ(launcher()->state(), State::SizePrompt);
}

TEST_F(LauncherFlow, BundleWithWrongCrcIsNotCachedAndRetriesOnlyWhatIsMissing) {
  Use("127.0.13.38");
  BundleSpec lying = pets;
  // The exclusive or flips some bits, so the value differs from the true CRC whatever that is. The
  // bundle on the server is untouched: the catalog is what is wrong.
  lying.crc = pets.crc ^ 0x1234u;
  WriteCdnCatalog(lying);
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  ASSERT_EQ(launcher()->state(), State::SizePrompt);
  HintView::Confirm();
  // The queue retries a bad transfer with growing pauses, then asks the player with its own retry popup.
  ASSERT_TRUE(StepUntil([&] { return HintView::IsOpen(); }, std::chrono::seconds(180)));
  // The state does not change to RetryPrompt, because this popup belongs to the download queue and
  // not to a step of the launcher.
  EXPECT_EQ(launcher()->state(), State::Downloading);
  EXPECT_NE(HintView::lastContent().find("下载失败"), std::string::npos) << HintView::lastContent();
  EXPECT_FALSE(HintView::cancelShown());
  EXPECT_FALSE(BundleCached(lying));
  // Asked with the bundle's true CRC as well: the file must not have been recorded under either
  // value.
  EXPECT_FALSE(BundleCached(pets));
  EXPECT_FALSE(fs::exists(Common::Utils::Downloader::GetUrlCachedPath(Game::GameDefine::ASSETS_CDN_URL() + "/" + pets.name,
                                                                      pets.hash)))
      << "no file with a wrong CRC stays in the cache";
}

// An update check that answers with something else than the envelope, or not in time: no gateway, and
// the game is entered with the packaged content.
TEST_F(LauncherFlow, UpdateCheckThatDoesNotAnswerProperlyEntersWithThePackagedContent) {
  // The faults apply to the check's path alone, so the content server would have answered if it
  // had been asked.
  const std::vector<std::pair<const char*, std::string>> rows = {
      {"garbage", R"({"/releases": {"status": 200}})"},
      {"server error", R"({"/releases": {"status": 503}})"},
      {"too slow", R"({"/releases": {"stall_seconds": 7}})"},
  };
  int n = 0;
  for (const auto& [name, faults] : rows) {
    SCOPED_TRACE(name);
    Use("127.0.13." + std::to_string(50 + n++));
    // Started by hand because StartServers passes faults to the content server but not to the
    // check. The call after it then adds the content server by itself.
    check_ = std::make_unique<ServeProcess>(
        ServeProcess::Options{cdnRoot_.str(), address, 8080, faults, {"--update-answer", "true"}});
    ASSERT_TRUE(check_->ok()) << check_->error();
    StartServers(/*withCheck=*/false);
    Boot();
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(launcher()->state(), State::Ready);
    EXPECT_FALSE(HintView::IsOpen());
    // The server logs a request once it has answered it, after the client gave up on a slow one.
    EXPECT_TRUE(check_->WaitForOutput("/releases", std::chrono::seconds(30))) << "the check was asked";
    EXPECT_TRUE(Game::GameDefine::ASSETS_CDN_URL().empty());
    EXPECT_FALSE(Requested(cdn_, "online.txt"));
    Shutdown();
    check_.reset();
    cdn_.reset();
  }
}

// The content server cuts a bundle's transfer twice: the queue's retries fetch it whole, with the
// right CRC, and the flow reaches the start button.
TEST_F(LauncherFlow, CutTransfersAreRetriedUntilTheBundleIsWhole) {
  Use("127.0.13.55");
  // The rule applies to the first two transfers of this one path and closes them after 1000 bytes;
  // the third goes through.
  StartServers(true, R"({"/LanternHillStudio/Android/pets.bundle": {"close_after_bytes": 1000, "times": 2}})");
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  ASSERT_EQ(launcher()->state(), State::SizePrompt);
  HintView::Confirm();
  // A longer limit than the default, since the queue pauses between its retries.
  ASSERT_TRUE(StepUntil([&] { return launcher()->state() == State::Ready || HintView::IsOpen(); },
                        std::chrono::seconds(120)));
  EXPECT_EQ(launcher()->state(), State::Ready) << HintView::lastContent();
  EXPECT_TRUE(BundleCached(pets));
  // Bytes from the two cut attempts must not stay in the count, or the total would exceed the
  // bundle's size.
  EXPECT_EQ(launcher()->downloadedBytes(), pets.size) << "the bytes of the whole bundle, counted once";
}

// A cache index that does not parse loses what it recorded, nothing else: the next boot fetches the
// bundle again and stores it whole.
TEST_F(LauncherFlow, CacheIndexThatDoesNotParseIsRebuilt) {
  // The first boot fills the cache and records the bundle, so that there is a good index to
  // damage.
  Use("127.0.13.56");
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  HintView::Confirm();
  ASSERT_TRUE(StepUntil([&] { return launcher()->state() == State::Ready || HintView::IsOpen(); }));
  ASSERT_TRUE(BundleCached(pets));
  Shutdown();
  check_.reset();
  cdn_.reset();

  // Done between the two runs, after Shutdown has dropped the list held in memory, so the next
  // boot has to read the damaged file.
  WriteFile(Common::Utils::Downloader::CachedFile(), "{ this is not an index");
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  // The second boot may stop at the size prompt or go straight to the start button; both are
  // accepted, as long as the bundle is cached at the end.
  if (launcher()->state() == State::SizePrompt) {
    HintView::Confirm();
    ASSERT_TRUE(StepUntil([&] { return launcher()->state() == State::Ready || HintView::IsOpen(); }));
  }
  EXPECT_EQ(launcher()->state(), State::Ready);
  EXPECT_TRUE(BundleCached(pets));
  // The last argument turns off exceptions: bad JSON gives a discarded value, which the next line
  // tests.
  const auto index = nlohmann::json::parse(hearth::test::ReadFile(Common::Utils::Downloader::CachedFile()), nullptr, false);
  EXPECT_FALSE(index.is_discarded()) << "the index is whole again";
}

// Exactly 1048576 bytes still shows as 1024.00KB, so megabytes begin above that value; 1572864 /
// 1048576 gives 1.50MB. Percent cuts after two decimals: 12.345 becomes 12.34, and 99.999 stays
// 99.99, so the text does not show 100 before the end. No engine is booted here, which Shutdown
// allows for.
TEST_F(LauncherFlow, SizeAndPercentTexts) {
  EXPECT_EQ(GameLauncher::FormatSize(1572864.f), "1.50MB");
  EXPECT_EQ(GameLauncher::FormatSize(1048576.f), "1024.00KB");
  EXPECT_EQ(GameLauncher::FormatSize(512.f), "0.50KB");
  EXPECT_DOUBLE_EQ(GameLauncher::Percent(12345.f, 100000.f), 12.34);
  EXPECT_DOUBLE_EQ(GameLauncher::Percent(99999.f, 100000.f), 99.99) << "never rounded up";
}

// The update check's answer picks the gateway; the debug switch of the version file asks the
// development list and always takes the development gateway.
TEST_F(LauncherFlow, TheGatewayFollowsTheReplyUnlessTheDebugSwitchIsOn) {
  struct Row {
    const char* name;
    const char* answer;
    bool debug;
    int checkPort;
    bool development;
  };
  const Row rows[] = {
      {"release when the reply's data is false", "false", false, 8080, false},
      {"development when it is true", "true", false, 8080, true},
      {"the debug switch overrides a false reply", "false", true, 8090, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Use("127.0.13." + std::to_string(81 + n++));
    if (row.debug) {
      std::string version = VersionText("1.0.0", 0);
      version.insert(version.rfind('}'), "  lynx = 'qix',\n");
      WriteFile(package_.path() / "aa" / "version.txt", version);
    }
    check_ = std::make_unique<ServeProcess>(
        ServeProcess::Options{cdnRoot_.str(), address, row.checkPort, "", {"--update-answer", row.answer}});
    ASSERT_TRUE(check_->ok()) << check_->error();
    StartServers(/*withCheck=*/false);
    Boot();
    ASSERT_TRUE(StepUntil([] { return !Game::GameDefine::ASSETS_CDN_URL().empty(); })) << "a gateway was set";
    EXPECT_EQ(Game::GameDefine::ASSETS_CDN_URL(),
              (row.development ? "http://" + address + ":8000/LanternHillStudio/" : "https://" + address + "/KPW/") +
                  "Android");
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(Requested(cdn_, "online.txt"), row.development) << "only the development gateway is this server";
    Shutdown();
    check_.reset();
    cdn_.reset();
  }
}

// At start the cache's hash files are checked against their catalogs: with no catalog in the cache
// folder every hash goes; a catalog that does not match its hash takes every catalog and hash with it.
TEST_F(LauncherFlow, StaleHashFilesAreDeletedAtStart) {
  struct Row {
    const char* name;
    bool catalog;      // a cached catalog_1.json
    bool matchingHash; // its catalog_1.hash holds its MD5
    bool staleGone;    // Sub/old.hash and Sub/old.json are deleted
  };
  const Row rows[] = {
      {"no catalog: every hash goes", false, false, true},
      {"a catalog that matches its hash: nothing goes", true, true, false},
      {"a catalog that does not: catalogs and hashes go", true, false, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Use("127.0.13." + std::to_string(84 + n++));
    const fs::path cache = CachePath();
    const std::string cached = "{\"locatorId\":\"old\",\"locations\":[]}";
    if (row.catalog) WriteFile(cache / "catalog_1.json", cached);
    WriteFile(cache / "catalog_1.hash", row.matchingHash ? Common::Utils::MD5::OfText(cached) : "not the hash");
    WriteFile(cache / "Sub" / "old.hash", "stale");
    WriteFile(cache / "Sub" / "old.json", "{}");
    WriteFile(cache / "Sub" / "keep.bin", "kept");
    StartServers();
    Boot();
    ASSERT_TRUE(StepUntilSettled());
    EXPECT_EQ(fs::exists(cache / "Sub" / "old.hash"), !row.staleGone);
    // Without a catalog beside it, a .json in a subfolder is no reason to delete anything.
    EXPECT_EQ(fs::exists(cache / "Sub" / "old.json"), !(row.staleGone && row.catalog));
    EXPECT_TRUE(fs::exists(cache / "Sub" / "keep.bin")) << "other files stay";
    Shutdown();
    check_.reset();
    cdn_.reset();
  }
}

// The server's catalog is the packaged one: its packaged hash stands for the cache's, the packaged
// catalog becomes the cached one, and nothing is downloaded.
TEST_F(LauncherFlow, ThePackagedCatalogIsTakenOverWhenTheServerHasTheSame) {
  Use("127.0.13.87");
  const std::string packagedCatalog = hearth::test::ReadFile(package_.path() / "aa" / "catalog.json");
  WriteFile(CdnFolder() / "catalog_1.json", packagedCatalog);
  WriteFile(CdnFolder() / "catalog_1.hash", Common::Utils::MD5::OfText(packagedCatalog));
  LZMASDK::CompressFileLZMA((CdnFolder() / "catalog_1.json").string(), (CdnFolder() / "catalog_1.7z").string());
  fs::remove(CdnFolder() / "catalog_1.json");
  StartServers();
  Boot();
  ASSERT_TRUE(StepUntilSettled());
  EXPECT_EQ(launcher()->state(), State::Ready);
  EXPECT_TRUE(Requested(cdn_, "catalog_1.hash")) << "the server's hash was asked";
  EXPECT_FALSE(Requested(cdn_, "catalog_1.7z")) << "the packaged catalog stands for the server's";
  EXPECT_EQ(hearth::test::ReadFile(CachePath() + "/catalog_1.json"), packagedCatalog);
  EXPECT_FALSE(fs::exists(CachePath() + "/catalog_1.hash")) << "the packaged hash is read, not copied";
}

}  // namespace
