/*
 * Takes the player from boot to the scripts: finds the download server, sets up the asset catalog,
 * compares app versions, fetches the remote catalog and the bundles it needs, and restarts Lua.
 * CheckUpdate starts a chain of coroutines and download callbacks in which one step launches the
 * next, so its return says nothing about the outcome. Where an update is not needed or is given
 * up, EnterGame shows the load-game view, and StartLoadGame runs later through the link set in
 * Init. Shared state carries the chain: catalogText lasts until EnterGame, while runTimeData_ and
 * updateHandler serve retries and the pass after a download.
 */
#include "host/boot/game_launcher.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "engine/assets/catalog.h"
#include "engine/assets/locator.h"
#include "engine/assets/package.h"
#include "engine/assets/runtime_settings.h"
#include "engine/core/application.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "host/common/coroutine_controller.h"
#include "host/common/game_define.h"
#include "host/common/game_scheduler.h"
#include "host/boot/hint_view.h"
#include "host/boot/localization_manager.h"
#include "host/net/download_item.h"
#include "host/net/downloader.h"
#include "host/common/file_helper.h"
#include "host/net/lzma_sdk.h"
#include "host/net/md5.h"
#include "host/net/server_data.h"
#include "host/platform/audio_manager.h"
#include "host/platform/device_util.h"
#include "host/platform/sdk_manager.h"
#include "host/res/asset_catalog_ex.h"
#include "host/res/res_manager.h"
#include "host/common/lua_data_table.h"
#include "host/script/lua_manager.h"

namespace Game {

namespace {

using Common::Utils::CoroutineController;
using Common::Utils::FileHelper;
using Common::Utils::ResManager;
namespace fs = std::filesystem;

using Version = GameDefine::VersionInfo;

// An unreadable file gives an empty string, which differs from any non-empty stored hash, so the
// callers treat a missing catalog as a stale one.
std::string Md5OfFile(const std::string& path) { return Common::Utils::MD5::OfFile(path).value_or(""); }

// Every "*.json" directly in the folder.
std::vector<fs::path> JsonFilesIn(const std::string& folder) {
  // Errors go to ec instead of being thrown: a folder that cannot be opened gives an empty list,
  // and a failed step ends the walk with what was found so far.
  std::vector<fs::path> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json") out.push_back(it->path());
  }
  return out;
}

// The pattern replaced in the file name of a path or address only: a folder whose name happens to match
// (a data folder "myjson_data" for ".json") must not send the file elsewhere.
std::string ReplaceInFileName(const std::string& path, const char* pattern, const char* replacement) {
  // The pattern is a regular expression, so its dot matches any character.
  // "data/myjson_data/abc.json" with ".json" and ".hash" becomes "data/myjson_data/abc.hash"; run
  // over the whole path, it would also change "yjson" in the folder name.
  const size_t slash = path.find_last_of('/');
  const size_t name = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name) + std::regex_replace(path.substr(name), std::regex(pattern), replacement);
}

std::string Fixed(double value, int decimals) {
  char buf[64];
  // snprintf never writes past the buffer; a longer number would be cut at 63 characters.
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

}  // namespace

GameLauncher::Links& GameLauncher::links() {
  static Links l;
  return l;
}

// Must run before CheckUpdate if progress is to be seen, because the view is created here. The two
// links let the view and the download items call back into the launcher without knowing it.
void GameLauncher::Init() {
  Common::Extend::AssetCatalogEx::ResetTransformFunc();
  state_ = FlowState::Checking;
  updater = BaseView::CreateView<UpdateView>();
  UpdateView::links().startLoadGame = [] { GameLauncher::Instance()->StartLoadGame(); };
  // A download that has used up its retries asks the player through the launcher's popup.
  Common::Utils::DownloadItem::links().retryPrompt = [](const std::string& text, std::function<void()> retry) {
    HintView::Show(text, std::move(retry));
  };
}

std::string GameLauncher::Text(const std::string& key) const {
  // A connected localize callback replaces the localization manager completely; there is no
  // fallback for a key it does not know.
  if (links().localize) return links().localize(key);
  return LocalizationManager::Instance()->GetValue(key);
}

void GameLauncher::SetProgress(float percent) {
  // The value is stored even without a view, so the launcher's own progress stays current either
  // way.
  progress_ = percent;
  if (updater) updater->SetProgress(percent);
}

void GameLauncher::SetProgressText(const std::string& text) {
  progressText_ = text;
  if (updater) updater->SetProgressText(text);
}

// Steps in the order of the flow: 1 the download address is set, 2 the server's app version is
// read, 3 the player accepts the download, 4 the scripts are restarted. Steps 1 to 3 are skipped
// on paths that do not reach them.
void GameLauncher::Track(int step) {
  Game::SDK::SDKManager::Instance()->Track("db_init", engine::Format("{\"init_step\":{0}}", step));
}

void GameLauncher::Reset() {
  progress_ = 0;
  Show();
  if (updater) updater->Reset();
}

void GameLauncher::Show() {
  if (updater) updater->Show();
}

void GameLauncher::Hide() {
  if (updater) updater->Hide();
}

// ---------------------------------------------------------------- first half: lookup and catalog

void GameLauncher::CheckUpdate() {
  state_ = FlowState::Checking;
  Reset();
  // This test comes before the update switch on purpose: with updates off, the first pass still
  // goes through CheckCDN, whose lookup returns at once, and so reaches CheckAssetCatalog, which
  // initialises the catalog. Once the address is set, later calls skip that set-up.
  if (GameDefine::ASSETS_CDN_URL().empty()) {
    CoroutineController::Start(CheckCDN());
    return;
  }
  if (!Version::EnableUpdate()) {
    EnterGame();
    return;
  }
  CoroutineController::Start(LoadRuntimeData());
}

engine::Task GameLauncher::CheckCDN() {
  const std::string appVer = Version::LocalAppVer();
  const std::string platform = Version::Platform().value_or("");
  const std::string country = Game::Plat::DeviceUtil::GetCountry();
  const Common::Utils::Pairs parameters = {{"locale", appVer},
                                           {"platform", platform},
                                           {"appver", std::to_string(Version::VerInt(appVer))},
                                           {"country_id", country}};
  const Common::Utils::Pairs form = {{"data", Common::Utils::HTTPManager::EncodeParams(parameters)}};
  engine::Log::Info("Request CDN with args: \nclientv->" + appVer + " \nplatform->" + platform + " \ncountry_id->" +
                    country + "\n");
  // CheckAssetCatalog runs whether or not an address was found, since the local catalog has to be
  // initialised in both cases.
  co_await GetDownloadServerUrl(0, form);
  co_await CheckAssetCatalog();
}

// Tries one server and calls itself with the next index when the request fails. The form is taken
// by value because the coroutine outlives the call expression that created it.
engine::Task GameLauncher::GetDownloadServerUrl(size_t index, Common::Utils::Pairs form) {
  const auto& servers = GameDefine::CDN();
  // Ends the recursion: with two servers, a failure at index 1 calls index 2, which returns here
  // and leaves the address as it was. An empty entry stops the search too, even if usable ones
  // follow it.
  if (index >= servers.size() || !Version::EnableUpdate() || servers[index].empty()) co_return;
  SetProgressText(Text("TXT_TIPS_UPDATE_CHECK"));
  Common::Utils::Request request =
      Common::Utils::HTTPManager::SendGet(servers[index], Common::Utils::HTTPManager::HEADERS(), form);
  request->SetTimeout(5);
  request->Send();
  co_await request;
  if (request->result() != engine::net::WebRequestResult::Success) {
    engine::Log::Error(request->error());
    co_await GetDownloadServerUrl(index + 1, form);
    co_return;
  }
  auto envelope = Common::Utils::HTTPManager::DecodeResult<ServerData<bool>>(*request);
  if (!envelope) co_return;
  // Either a true reply from the server or the local debug switch is enough to select the
  // development gateway; the release one needs both to be false.
  const std::string& gateway =
      (envelope->data || Version::IsCheat()) ? GameDefine::GATEWAY_URL_DEV() : GameDefine::GATEWAY_URL_REL();
  GameDefine::SetASSETS_CDN_URL(gateway + Version::Platform().value_or(""));
  Track(1);
}

engine::Task GameLauncher::CheckAssetCatalog() {
  engine::Log::Info("CDN URL->" + GameDefine::ASSETS_CDN_URL());
  const std::string localCatalog = engine::Catalog::RuntimePath() + "/catalog.json";
  engine::Log::Info("Load Local Catalog->" + localCatalog);
  // The package wins over the file in the runtime folder. The text is kept in a member because
  // CheckCatalog may later write it out as the cached catalog.
  if (engine::Package::Has(GameDefine::ASSET_CATALOG_INFO)) {
    catalogText = engine::Package::ReadAll(GameDefine::ASSET_CATALOG_INFO).value_or("");
  } else if (FileHelper::FileExists(localCatalog)) {
    catalogText = FileHelper::SafeReadAllText(localCatalog).value_or("");
  }
  try {
    ResManager::Instance()->GetAssetBundleMap(catalogText);
  } catch (const std::exception& e) {
    // A packaged catalog that does not read leaves the map empty: every bundle then counts as remote.
    engine::Log::Error(std::string("the packaged catalog is not readable: ") + e.what());
  }
  engine::Log::Info("Build Local AssetBundle Cache Success!");

  const std::string cache = GameDefine::ASSET_CACHED_PATH();
  if (FileHelper::DirExists(cache)) {
    const auto jsons = JsonFilesIn(cache);
    // Hash files without any catalog describe nothing, so they are dropped.
    if (jsons.empty()) {
      FileHelper::SafeDeleteFiles(cache, "*.hash");
    } else {
      // Each cached catalog must have the MD5 stored in the .hash file of the same name. One bad
      // pair clears all of them, so that the cache is never left half old; a catalog with no hash
      // file is passed over and does not count as a mismatch.
      bool mismatch = false;
      for (const auto& json : jsons) {
        fs::path hashFile = json;
        hashFile.replace_extension(".hash");
        if (!FileHelper::FileExists(hashFile.string())) continue;
        const std::string stored = FileHelper::SafeReadAllText(hashFile.string()).value_or("");
        const std::string digest = Md5OfFile(json.string());
        engine::Log::Info("checkcached hash->" + stored + " fileMd5->" + digest);
        if (stored != digest) mismatch = true;
      }
      if (mismatch) {
        FileHelper::SafeDeleteFiles(cache, "*.json");
        FileHelper::SafeDeleteFiles(cache, "*.hash");
      }
    }
  }

  // Initialisation starts after the cache has been cleaned above, so a catalog that failed its
  // hash is already gone from the folder.
  engine::AsyncOp init = engine::Catalog::Initialize();
  co_await init;
  init.Release();

  Common::Extend::AssetCatalogEx::Init();
  Common::Extend::AssetCatalogEx::ResetTransformFunc();
  engine::Catalog::SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", GameDefine::ASSETS_CDN_URL());
  GameScheduler::Instance()->Reset();
  LocalizedFontSet::InitLangFont(std::nullopt);
  if (Version::EnableUpdate()) {
    co_await LoadRuntimeData();
  } else {
    EnterGame();
  }
}

// Loads the runtime settings that hold the remote catalog's address. It does not wait for the
// version check, which continues in a download callback after this coroutine has ended.
engine::Task GameLauncher::LoadRuntimeData() {
  engine::AsyncOp handle = ResManager::Instance()->ALoadRuntimeData(this);
  co_await handle;
  const bool ok = handle.Status() == engine::AsyncOpStatus::Succeeded;
  const auto* data = ok ? handle.ResultValue<std::shared_ptr<engine::RuntimeSettings>>() : nullptr;
  engine::Log::InfoFormat("dataHandler Status->{0}", static_cast<int>(handle.Status()));
  engine::Log::InfoFormat("dataHandler Result->{0}", data && *data ? "RuntimeData" : "");
  // Covers both a failed load and a successful one that carries a null pointer; the retry starts a
  // fresh coroutine, as this one ends here.
  if (!data || !*data) {
    ShowRetry([this] { CoroutineController::Start(LoadRuntimeData()); });
    co_return;
  }
  // Kept in a member because the retry in CheckUpdateHandler works out the catalog path from it
  // again.
  runTimeData_ = *data;
  CheckVersion(runTimeData_);
  co_await engine::NextFrame();
}

// Downloads online.txt and chooses by app version. Equal versions go on to the catalog; a newer
// local app clears the cache and enters; an older one enters, or asks first, depending on the
// force setting. A failed download enters the game with what is already there.
void GameLauncher::CheckVersion(std::shared_ptr<engine::RuntimeSettings> runTimeData) {
  const std::string remote = ResManager::AGetRemoteCatalogUrl(runTimeData.get()).value_or("");
  // The version file lies beside the catalog: an address ending in "/catalog_7.json" becomes one
  // ending in "/online.txt".
  const std::string url = ReplaceInFileName(remote, "catalog.*.json", "online.txt");
  const std::string cache = GameDefine::ASSET_CACHED_PATH();
  const std::string local = cache + "/online.txt";
  engine::Log::Info("checkHandler check version url->" + url + " path->" + local);
  Common::Utils::HTTPManager::Instance()->DownloadFile(
      url, local,
      [this, local, cache, runTimeData](Common::Utils::Request r) {
        engine::Log::InfoFormat("checkHandler download result->{0}", r ? r->url() : std::string());
        if (!r || r->responseCode() != 200) {
          EnterGame();
          return;
        }
        std::shared_ptr<Common::Utils::LuaDataTable> table;
        try {
          table = Common::Utils::LuaDataTable::ParseFromFileEx(local);
        } catch (const std::exception& e) {
          engine::Log::Error(std::string("online.txt is not a readable table text: ") + e.what());
        }
        const auto serverVer = table ? table->GetField("app_ver") : std::nullopt;
        if (!serverVer) {
          // No server number to compare with: the same as a failed download.
          EnterGame();
          return;
        }
        const std::string localVer = Version::LocalAppVer();
        engine::Log::Info("checkHandler server version->" + *serverVer);
        engine::Log::Info("checkHandler local version->" + localVer);
        const int S = Version::VerInt(*serverVer);
        const int L = Version::VerInt(localVer);
        engine::Log::InfoFormat("checkHandler server->{0} local->{1}", S, L);
        Track(2);
        if (L == S) {
          // The server's table becomes the local version file, and the reset must follow the copy:
          // done earlier, the version data could be read again from the old file.
          FileHelper::SafeCopyFile(local, cache + "/version.txt");
          Version::Reset();
          CoroutineController::Start(CheckCatalog(runTimeData));
          return;
        }
        if (L > S) {
          // Every file, with or without a dot in its name.
          FileHelper::SafeDeleteFiles(cache, "*");
          EnterGame();
          return;
        }
        // Reached only when the server's number is higher. 0 enters without asking, 1 offers the
        // quit action and a way into the game, and any other value offers the quit action alone.
        const int force = Version::ForceUpdate();
        if (force == 0) {
          EnterGame();
          return;
        }
        state_ = FlowState::StorePrompt;
        const std::string text =
            engine::Format(Text("TXT_TIPS_UPDATE_STORE"), std::to_string(L), std::to_string(S));
        auto quit = [] {
          if (links().quit) links().quit();
          else engine::Application::Quit(0);
        };
        if (force == 1) HintView::Show(text, quit, [this] { EnterGame(); });
        else HintView::Show(text, quit);
      },
      nullptr, 5);
}

// Compares the server's catalog hash with the local one and picks the cheapest way on: load the
// cached catalog if hash and content both agree, otherwise download it. The settings are held by
// shared pointer so that they survive the waits and a later retry.
engine::Task GameLauncher::CheckCatalog(std::shared_ptr<engine::RuntimeSettings> runTimeData) {
  const std::string url = ResManager::AGetRemoteCatalogUrl(runTimeData.get()).value_or("");
  engine::Log::Info("checkHandler check catalog url->" + url);
  engine::AsyncOp check = ResManager::Instance()->CheckCatalog(url, this);
  co_await check;
  engine::Log::InfoFormat("checkHandler status->{0}", static_cast<int>(check.Status()));
  const auto* result = check.Status() == engine::AsyncOpStatus::Succeeded ? check.ResultValue<std::string>() : nullptr;
  if (!result) {
    // A failed fetch is kept by its key: released, so that a retry fetches again.
    ResManager::Instance()->Release(check);
    ShowRetry([this, runTimeData] { CoroutineController::Start(CheckCatalog(runTimeData)); });
    co_return;
  }
  const std::string remoteHash = *result;
  const std::string cachePath = ResManager::AGetCachedCatalogUrl(url);
  const std::string hashPath = ReplaceInFileName(cachePath, ".json", ".hash");
  std::optional<std::string> cachedHash;
  // A hash file in the cache takes precedence. On a first run the packaged hash stands in for it,
  // and the packaged catalog text is written to the cache path so that the digest test below has a
  // file to read.
  if (FileHelper::FileExists(hashPath)) {
    cachedHash = FileHelper::SafeReadAllText(hashPath);
  } else if (engine::Package::Has(GameDefine::ASSET_CATALOG_HASH)) {
    cachedHash = engine::Package::ReadAll(GameDefine::ASSET_CATALOG_HASH);
    // An existing cached catalog is not overwritten, and after EnterGame has cleared catalogText
    // there is nothing to write.
    if (!FileHelper::FileExists(cachePath) && !catalogText.empty()) FileHelper::SafeWriteAllText(cachePath, catalogText);
  }
  engine::Log::Info("checkHandler remoteHash->" + remoteHash + " cachedHash->" + cachedHash.value_or(""));
  if (!cachedHash || *cachedHash != remoteHash) {
    const std::string cache = GameDefine::ASSET_CACHED_PATH();
    // The old files are deleted before the new hash is written; in the opposite order the delete
    // could take the new hash with it.
    FileHelper::SafeDeleteFiles(cache, "??????????.json");
    FileHelper::SafeDeleteFiles(cache, "??????????.hash");
    // The hash is stored ahead of its catalog. If the download then fails, a later check may find
    // equal hashes, but the digest of the missing file differs and the catalog is fetched again.
    FileHelper::SafeWriteAllText(hashPath, remoteHash);
    DownloadCatalogs(url, cachePath);
    co_return;
  }
  // Equal hashes only show that the .hash file is current. The digest shows that the catalog
  // itself is present and whole.
  const std::string digest = Md5OfFile(cachePath);
  engine::Log::Info("checkHandler fileMd5->" + digest + " cachedHash->" + *cachedHash + "  cachedJson ->" + cachePath);
  if (digest == *cachedHash) {
    co_await UpdateCatalogs(cachePath);
  } else {
    DownloadCatalogs(url, cachePath);
  }
}

// Fetches the packed form, same address and path with .7z in place of .json, and unpacks it to
// cachePath. A failure enters the game instead of offering a retry.
void GameLauncher::DownloadCatalogs(const std::string& url, const std::string& cachePath) {
  engine::Log::Info("downLoadHandler url->" + url + " path->" + cachePath);
  const std::string packedUrl = ReplaceInFileName(url, ".json", ".7z");
  const std::string packedPath = ReplaceInFileName(cachePath, ".json", ".7z");
  // The old catalog goes first, so that after a failed download no outdated content lies beside
  // the new hash.
  FileHelper::SafeDeleteFile(cachePath);
  Common::Utils::HTTPManager::Instance()->DownloadFile(
      packedUrl, packedPath,
      [this, cachePath, packedPath](Common::Utils::Request r) {
        if (!r || r->responseCode() != 200) {
          EnterGame();
          return;
        }
        try {
          LZMASDK::DecompressFileLZMA(packedPath, cachePath);
        } catch (const std::exception& e) {
          // A packed catalog that does not unpack is a failed download: nothing half-written stays.
          engine::Log::Error(std::string("the packed catalog does not unpack: ") + e.what());
          FileHelper::SafeDeleteFile(cachePath);
          FileHelper::SafeDeleteFile(packedPath);
          EnterGame();
          return;
        }
        CoroutineController::Start(UpdateCatalogs(cachePath));
      },
      [](float fraction, uint64_t, uint64_t) { engine::Log::InfoFormat("downLoadHandler percent->{0}", fraction); },
      0);
}

// The path is taken by value since callers pass temporaries and locals that are gone once the
// coroutine is suspended. The handle goes into a member, so CheckUpdateHandler can read the same
// finished operation again after a download.
engine::Task GameLauncher::UpdateCatalogs(std::string cachePath) {
  updateHandler = ResManager::Instance()->UpdateCatalogs(cachePath, this);
  co_await updateHandler;
  co_await CheckUpdateHandler(false);
}

// ---------------------------------------------------------------- second half: download and entry

engine::Task GameLauncher::CheckUpdateHandler(bool ignoreHint) {
  // Runs after a catalog load with ignoreHint false, and after a download, or for a retry of one,
  // with true. Culling again on each pass means that bundles fetched in the meantime need not be
  // listed a second time.
  engine::Log::InfoFormat("updateHandler Status->{0}", static_cast<int>(updateHandler.Status()));
  const auto* map = updateHandler.Status() == engine::AsyncOpStatus::Succeeded
                        ? updateHandler.ResultValue<std::shared_ptr<engine::LocationMap>>()
                        : nullptr;
  if (!map || !*map) {
    ShowRetry([this] {
      // Load the cached catalog again, then go on as after a first load.
      const std::string url = ResManager::AGetRemoteCatalogUrl(runTimeData_.get()).value_or("");
      CoroutineController::Start(UpdateCatalogs(ResManager::AGetCachedCatalogUrl(url)));
    });
    co_return;
  }
  engine::Log::InfoFormat("updateHandler Result->{0}", (*map)->locatorId());
  std::vector<engine::LocationPtr> keyList;
  ResManager::Instance()->CullAndConvertValidKeyList(**map, keyList);
  // The list is moved because GetDownloadSize takes it by value and it is not used here again.
  co_await GetDownloadSize(std::move(keyList), ignoreHint);
}

engine::Task GameLauncher::GetDownloadSize(std::vector<engine::LocationPtr> keyList, bool ignoreHint) {
  float sum = 0;
  for (const auto& location : keyList) {
    // Locations without bundle options add nothing to the sum, and DownloadFiles skips them as
    // well.
    if (auto options = location->data()) sum += static_cast<float>(options->bundleSize);
  }
  // Nothing left to fetch, which is also how a completed download leaves the loop between
  // DownloadFiles and CheckUpdateHandler.
  if (sum <= 0) {
    EnterGame();
    co_await engine::NextFrame();
    co_return;
  }
  co_await engine::NextFrame();
  // The player has already agreed to the size on this path, so remaining files are fetched without
  // a second question.
  if (ignoreHint) {
    CoroutineController::Start(DownloadFiles(std::move(keyList), sum));
    co_return;
  }
  state_ = FlowState::SizePrompt;
  const std::string version = engine::Format("v.{0}({1})", Version::LocalAppVer(), Version::ResVer());
  HintView::Show(engine::Format(Text("TXT_TIPS_UPDATE_SIZE"), version, FormatSize(sum)),
                 [this, keyList = std::move(keyList), sum] {
                   engine::Log::InfoFormat("file download total size->{0},{1}", sum, FormatSize(sum));
                   CoroutineController::Start(DownloadFiles(keyList, sum));
                   Track(3);
                 });
}

std::string GameLauncher::FormatSize(float size) {
  // 1572864 bytes show as "1.50MB". The comparison is strict, so exactly 1048576 bytes still show
  // as "1024.00KB".
  const float kb = size * std::ldexp(1.f, -10);
  const float mb = size * std::ldexp(1.f, -20);
  return mb > 1 ? Fixed(mb, 2) + "MB" : Fixed(kb, 2) + "KB";
}

double GameLauncher::Percent(float current, float total) {
  // Rounds down to two decimals: 1 of 3 gives floor(3333.3) / 100 = 33.33, so an unfinished
  // download is not rounded up to 100. The total must not be zero, which GetDownloadSize ensures
  // by leaving early.
  const float scaled = std::floor(current / total * 10000.f);
  return static_cast<double>(scaled) / 100.0;
}

// Downloads the listed bundles, polling once a frame to refresh the bar and the text. Success goes
// back to CheckUpdateHandler for another look at what is needed; failure asks the player, with no
// way into the game from that prompt.
engine::Task GameLauncher::DownloadFiles(std::vector<engine::LocationPtr> keyList, float totalSize) {
  state_ = FlowState::Downloading;
  std::vector<Common::Utils::Downloader::Item> items;
  items.reserve(keyList.size());
  for (const auto& location : keyList) {
    auto options = location->data();
    if (!options) continue;
    items.push_back(std::make_shared<Common::Utils::DownloadItem>(
        Common::Extend::AssetCatalogEx::TransformFunc(*location), Common::Utils::Downloader::CachedDir(),
        options->hash, options->crc, options->bundleSize));
  }
  auto result = Common::Utils::Downloader::CreateDownload(items);
  const std::string format = Text("TXT_TIPS_UPDATE_DOWNLOADING");
  if (updater) updater->StartHotUpdate();
  SetProgress(0);
  const std::string total = FormatSize(totalSize);
  downloadTotal_ = totalSize;
  downloadCurrent_ = 0;
  while (!result->IsDone()) {
    downloadCurrent_ = result->CurrentSize();
    const float current = static_cast<float>(downloadCurrent_);
    const double percent = Percent(current, totalSize);
    SetProgress(static_cast<float>(percent));
    SetProgressText(engine::Format(format, FormatSize(current), total, Fixed(percent, 1)));
    co_await engine::NextFrame();
  }
  downloadCurrent_ = result->CurrentSize();
  // Adds up over all passes, failed ones included, while downloadCurrent_ covers just the latest
  // one.
  downloadedBytes_ += downloadCurrent_;
  if (result->IsSuccess()) {
    // The loop can end before it has shown the last bytes, so the full values are set here.
    SetProgress(100);
    SetProgressText(engine::Format(format, total, total, 100));
    co_await CheckUpdateHandler(true);
    co_return;
  }
  engine::Log::Error("downloadHadler DownloadFiles Error!");
  state_ = FlowState::RetryPrompt;
  HintView::Show(Text("TXT_TIPS_UPDATE_FAIL"), [this] { CoroutineController::Start(CheckUpdateHandler(true)); });
}

// The common prompt for a failed loading step: the first action puts the state back to Checking
// and repeats the step, the second gives up on the update and enters the game.
void GameLauncher::ShowRetry(std::function<void()> retry) {
  state_ = FlowState::RetryPrompt;
  HintView::Show(Text("TXT_TIPS_UPDATE_FAIL"), [this, retry = std::move(retry)] {
    state_ = FlowState::Checking;
    retry();
  }, [this] { EnterGame(); });
}

void GameLauncher::EnterGame(bool) {
  // The catalog text is of no more use once the update stage is over. Clearing it also keeps a
  // later CheckCatalog from writing it to the cache.
  catalogText.clear();
  state_ = FlowState::Ready;
  progressText_.clear();
  progress_ = 0;
  // Only the view changes here; the scripts wait for StartLoadGame.
  if (updater) updater->ShowLoadGameView();
  Common::Utils::AudioManager::Instance()->PlayBGM("Assets/Res/Audio/Bgm_loading.mp3", true);
}

void GameLauncher::StartLoadGame() {
  // The launcher's loads are released before Lua restarts, and the step is reported after the
  // restart call has returned.
  state_ = FlowState::Starting;
  try {
    ResManager::Instance()->AUnload(this);
  } catch (const std::exception& e) {
    // The scripts start whatever the release says.
    engine::Log::Warning(std::string("releasing the launcher's loads: ") + e.what());
  }
  Common::Utils::LuaManager::Instance()->RestartLua();
  Track(4);
}

}  // namespace Game
