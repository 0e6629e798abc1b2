// The resource manager's catalog steps of the update flow, the packaged bundle map, and the late
// requests of sprites and texts.
#include <gtest/gtest.h>

#include "engine/assets/late_requests.h"
#include "engine/assets/locator.h"
#include "engine/assets/material.h"
#include "engine/assets/runtime_settings.h"
#include "host/net/download_item.h"
#include "res_content.h"
#include "engine/assets/bundle_cache.h"
#include "support/log_capture.h"
#include "support/nginx_server.h"
#include "support/pump_until.h"

namespace {

using namespace Common::Utils;
using hearth::test::BundleSpec;
using hearth::test::LogCapture;
using hearth::test::ResContent;

// Handles are grouped by the identity of the owner object, so an empty type will do.
struct Owner {};
using ResCatalogSteps = ResContent;

TEST_F(ResCatalogSteps, RuntimeDataGivesTheRemoteAndCachedCatalogAddresses) {
  auto owner = std::make_shared<Owner>();
  // Supplies the text that replaces the placeholder of the same name in catalog addresses.
  engine::Catalog::SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", "http://cdn.test/Android");
  int called = 0;
  engine::AsyncOp op = res->ALoadRuntimeData(owner, [&](engine::AsyncOp) { ++called; });
  ASSERT_TRUE(StepUntil([&] { return op.IsDone(); }));
  EXPECT_EQ(called, 1);
  ASSERT_EQ(op.Status(), engine::AsyncOpStatus::Succeeded) << op.Error();
  // The handle is filed under its owner, which is what lets a single AUnload release it later.
  EXPECT_EQ(res->m_dictObjectAssets[owner].size(), 1u) << "registered under the owner";
  // The result is a shared pointer to the settings, so both the outer pointer and the one it holds
  // are checked before use.
  const auto* settings = op.ResultValue<std::shared_ptr<engine::RuntimeSettings>>();
  ASSERT_TRUE(settings && *settings);
  const auto url = ResManager::AGetRemoteCatalogUrl(settings->get());
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(*url, "http://cdn.test/Android/catalog_1.json");
  EXPECT_EQ(ResManager::AGetCachedCatalogUrl(*url), engine::Catalog::CachePath() + "/catalog_1.json");
  engine::RuntimeSettings none;
  EXPECT_FALSE(ResManager::AGetRemoteCatalogUrl(&none).has_value()) << "no catalog listed: nothing";
  // The catalog's own initialisation shares the settings load, so freeing the owner takes one reference.
  const int refs = op.ReferenceCount();
  res->AUnload(owner);
  // An invalid handle counts as zero references, so the check also holds if the owner's reference
  // was the last one.
  EXPECT_EQ(op.IsValid() ? op.ReferenceCount() : 0, refs - 1);
  EXPECT_EQ(res->m_dictObjectAssets.count(owner), 0u);
}

TEST_F(ResCatalogSteps, CheckCatalogFetchesTheHashNextToTheCatalog) {
  const auto folder = data_.path() / "cdn";
  std::filesystem::create_directories(folder);
  // Only the hash file is written. The catalog is named in the call but does not exist, so success
  // shows that it is not read and that .json was replaced by .hash.
  hearth::test::WriteFile(folder / "catalog_1.hash", "0123456789abcdef0123456789abcdef");
  engine::AsyncOp op = res->CheckCatalog((folder / "catalog_1.json").string(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return op.IsDone(); }));
  ASSERT_EQ(op.Status(), engine::AsyncOpStatus::Succeeded) << op.Error();
  EXPECT_EQ(*op.ResultValue<std::string>(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(res->m_listGlobalAssets.size(), 1u) << "no owner: a global handle";
  // Handles without an owner are not reached by AUnload for some owner, so this call has to
  // release them.
  res->AUnloadAll();
  EXPECT_FALSE(op.IsValid());
}

TEST_F(ResCatalogSteps, UpdateCatalogsReplacesEveryRegisteredCatalog) {
  // The new catalog shares no key with the packaged one, so a lookup tells which of the two is
  // registered.
  BundleSpec next{"next.bundle", "22222222222222222222222222222222",
                  {{"Assets/Res/Next/n.txt", {engine::AssetType::Text, "next"}}}};
  hearth::test::WriteBundle(next, (data_.path() / "next.bundle").string());
  nlohmann::json locations = nlohmann::json::array();
  hearth::test::AddCatalogEntries(locations, next, "{Game.GameDefine.ASSETS_CDN_URL}/next.bundle");
  const auto path = data_.path() / "catalog_2.json";
  hearth::test::WriteFile(path, nlohmann::json{{"locations", locations}}.dump());
  engine::AsyncOp op = res->UpdateCatalogs(path.string(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return op.IsDone(); }));
  ASSERT_EQ(op.Status(), engine::AsyncOpStatus::Succeeded) << op.Error();
  EXPECT_TRUE(op.ResultValue<std::shared_ptr<engine::LocationMap>>());
  // One locator and not two: the loaded catalog replaces the registered ones and is not added to
  // them.
  ASSERT_EQ(engine::Catalog::locators().size(), 1u);
  EXPECT_FALSE(engine::Catalog::Locate(TextKey(0))) << "the packaged catalog is gone";
  EXPECT_TRUE(engine::Catalog::Locate("Assets/Res/Next/n.txt"));
}

// The catalog below offers an unchanged packaged bundle, a new one, one already downloaded and a
// plain asset. Only the new one may be selected.
TEST_F(ResCatalogSteps, CullSelectsEachChangedServerBundleOnce) {
  const std::string cdn = "http://127.0.0.9:1/Android";
  Game::GameDefine::SetASSETS_CDN_URL(cdn);
  // Same file name and assets as the packaged bundle, but another hash and crc, as after a content
  // update.
  BundleSpec changed{"ui_main.bundle", "33333333333333333333333333333333", packaged.assets};
  changed.crc = packaged.crc + 1;
  BundleSpec fresh{"fresh.bundle", "44444444444444444444444444444444", {}};
  fresh.crc = 9;
  BundleSpec held{"held.bundle", "55555555555555555555555555555555", {}};
  held.crc = 10;
  auto item = std::make_shared<DownloadItem>(cdn + "/held.bundle", Downloader::CachedDir(), held.hash, held.crc, 1u);
  // Makes the queue look as if it had finished this bundle: version recorded, item done, file in
  // place.
  item->UpdateCacedVersion(held.hash, held.crc);
  item->m_IsDone = true;
  std::filesystem::create_directories(std::filesystem::path(item->GetCachePath(held.hash)).parent_path());
  hearth::test::WriteFile(item->GetCachePath(held.hash), "x");
  Downloader::CachedList()[item->m_Key] = item;

  // Builds one bundle entry in the catalog's JSON form, with the keys passed separately so that an
  // entry can be listed under more than one.
  auto bundle = [](const BundleSpec& b, std::vector<std::string> keys) {
    return nlohmann::json{{"keys", keys},
                          {"primaryKey", b.PrimaryKey()},
                          {"id", "{Game.GameDefine.ASSETS_CDN_URL}/" + b.name},
                          {"provider", engine::providers::kBundle},
                          {"type", "Bundle"},
                          {"data", {{"hash", b.hash}, {"crc", b.crc}, {"bundleName", b.name}, {"bundleSize", 100}}}};
  };
  nlohmann::json locations = nlohmann::json::array();
  locations.push_back(bundle(packaged, {packaged.PrimaryKey()}));          // unchanged: from the app
  // Going through the catalog key by key meets this bundle twice, and it must still be selected
  // once.
  locations.push_back(bundle(fresh, {fresh.PrimaryKey(), "FreshAlias"}));  // listed under two keys
  locations.push_back(bundle(held, {held.PrimaryKey()}));                  // the download queue has it
  // An asset inside a bundle is not a download of its own, so it must not appear in the result.
  locations.push_back({{"keys", {TextKey(0)}}, {"id", TextKey(0)}, {"provider", engine::providers::kBundledAsset},
                       {"type", "Text"}});
  auto map = engine::LocationMap::FromCatalogJson(nlohmann::json{{"locations", locations}});
  std::vector<engine::LocationPtr> valid;
  CatalogKeys keys = res->CullAndConvertValidKeyList(*map, valid);
  ASSERT_EQ(valid.size(), 1u);
  EXPECT_EQ(valid[0]->primaryKey(), fresh.PrimaryKey());
  // The selection is wrapped in one made-up location whose dependencies are the selected bundles.
  // Later steps can then measure, download or clear them all through a single key.
  ASSERT_EQ(keys.locations.size(), 1u);
  EXPECT_EQ(keys.locations[0]->primaryKey(), "Update Res");
  EXPECT_EQ(keys.locations[0]->internalId(), engine::Catalog::RuntimePath() + "/settings.json");
  EXPECT_EQ(keys.locations[0]->dependencies(), valid);

  // The changed packaged bundle is a server bundle now.
  nlohmann::json again = nlohmann::json::array({bundle(changed, {changed.PrimaryKey()})});
  auto map2 = engine::LocationMap::FromCatalogJson(nlohmann::json{{"locations", again}});
  // The same vector is passed again. It must end up holding only the new selection, so the call
  // replaces its old content.
  res->CullAndConvertValidKeyList(*map2, valid);
  ASSERT_EQ(valid.size(), 1u);
  EXPECT_EQ(valid[0]->primaryKey(), changed.PrimaryKey());
}

TEST_F(ResCatalogSteps, BundleMapIsBuiltOnceAndBadTextLeavesItEmpty) {
  // The first access builds the map from the packaged catalog, keyed by bundle file name without
  // the hash.
  const auto& map = res->AssetBundleMap();
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(map.begin()->first, "ui_main.bundle");
  EXPECT_EQ(map.begin()->second->data()->crc, packaged.crc);
  // Comparing addresses shows that the same map comes back, and an empty catalog text does not
  // clear it.
  EXPECT_EQ(&res->GetAssetBundleMap(std::string("{\"locations\":[]}")), &map);
  EXPECT_EQ(res->GetAssetBundleMap(std::string("{\"locations\":[]}")).size(), 1u) << "later texts are ignored";

  // A new manager is needed because the map is built once per instance. The test's own reference
  // goes first, then the singleton's.
  res.reset();
  Common::Template::Singleton<ResManager>::Release();
  res = ResManager::Instance();
  // The failed attempt still counts as the one build: the error reaches the caller, and the valid
  // text on the next line no longer fills the map.
  EXPECT_THROW(res->GetAssetBundleMap(std::string("not a catalog")), std::runtime_error);
  EXPECT_TRUE(res->GetAssetBundleMap(catalogText).empty()) << "not rebuilt";
}

// The engine asks for atlases, sprite sets and font materials by bare name, and the manager turns
// each name into an asset key before loading.
TEST_F(ResCatalogSteps, LateRequestsLoadUnderTheManagerFromTheirKeys) {
  LogCapture log;
  std::vector<engine::SpriteAtlas*> atlases;
  // A true result means that a handler took the request. The atlas itself arrives later through
  // the callback.
  ASSERT_TRUE(engine::LateRequests::RequestAtlas("UI_Common", [&](engine::SpriteAtlas* a) { atlases.push_back(a); }));
  ASSERT_TRUE(engine::LateRequests::RequestAtlas("Room1", [&](engine::SpriteAtlas* a) { atlases.push_back(a); }));
  EXPECT_TRUE(res->WaitPool.empty()) << "atlas loads are not queued";
  ASSERT_TRUE(StepUntil([&] { return atlases.size() == 2; }));
  ASSERT_TRUE(atlases[0] && atlases[1]);
  // The name decides the folder: UI_Common and Room1 are looked up in different places. Indexing
  // by request order relies on the callbacks arriving in that order.
  EXPECT_EQ(atlases[0]->path(), "Assets/Res/SpriteAltas/UI_Common.spriteatlas");
  EXPECT_EQ(atlases[1]->path(), "Assets/Res/Maps/Altas/Room1.spriteatlas");
  int logged = 0;
  // Counts exact matches, so unrelated lines do no harm but a repeated request line would fail.
  for (auto& [t, text] : log.lines()) logged += text == "Resources Request Load Altas Name :UI_Common";
  EXPECT_EQ(logged, 1);

  // No such sprite set is packaged, so the result is null. The recorded key on the next line shows
  // which path was tried.
  EXPECT_EQ(engine::LateRequests::RequestSpriteSet(12345, "smile"), nullptr);
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count("Assets/Res/Fonts/Emoji/smile.asset"), 1u);

  engine::Application::SetPlaying(false);
  EXPECT_EQ(engine::LateRequests::RequestFontMaterial(nullptr, "Main"), nullptr) << "nothing while not playing";
  // The request is dropped before a key is even looked up, so no entry is left behind.
  EXPECT_EQ(res->m_dictCatalogAssetInfo.count("Assets/Res/Fonts/Main.mat"), 0u);
  engine::Application::SetPlaying(true);
  engine::Material* material = engine::LateRequests::RequestFontMaterial(nullptr, "Main");
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->shader(), "Text");
  engine::Material own("Own");
  // The hook returns its own material for any object and name, so a different result means that it
  // was not used.
  res->multiFontLookup = [&](engine::Object*, const std::string&) { return &own; };
  EXPECT_EQ(engine::LateRequests::RequestFontMaterial(&own, "Main"), &own) << "the localized text's own lookup first";
  // With no text object the hook is passed over, and the material loaded earlier comes back.
  EXPECT_EQ(engine::LateRequests::RequestFontMaterial(nullptr, "Main"), material);
  // All of it belongs to the manager itself.
  EXPECT_EQ(res->m_dictReferAssetInfo.size(), 1u);
}

// Follows one bundle through the whole flow: select, measure, download, read with the blocking
// call and clear.
TEST_F(ResCatalogSteps, ServerBundlesDownloadIntoTheEngineCacheAndAreCleared) {
  BundleSpec extra{"extra.bundle", "66666666666666666666666666666666",
                   {{"Assets/Res/Extra/note.txt", {engine::AssetType::Text, "remote note"}}}};
  hearth::test::TempDir cdnRoot;
  // The Android folder matches the path that is appended to the server address below.
  std::filesystem::create_directories(cdnRoot.path() / "Android");
  hearth::test::WriteBundle(extra, (cdnRoot.path() / "Android" / "extra.bundle").string());
  hearth::test::NginxServer nginx({cdnRoot.str(), "127.0.0.82", ""});
  ASSERT_TRUE(nginx.ok()) << nginx.error();
  const std::string cdn = nginx.baseUrl() + "/Android";
  Game::GameDefine::SetASSETS_CDN_URL(cdn);
  nlohmann::json locations = nlohmann::json::array();
  hearth::test::AddCatalogEntries(locations, extra, "{Game.GameDefine.ASSETS_CDN_URL}/extra.bundle");
  auto map = engine::LocationMap::FromCatalogJson(nlohmann::json{{"locations", locations}}, "remote");
  // The catalog must also be registered, because the blocking load further down finds the note by
  // its key.
  engine::Catalog::AddLocator(map);

  auto owner = std::make_shared<Owner>();
  std::vector<engine::LocationPtr> valid;
  CatalogKeys keys = res->CullAndConvertValidKeyList(*map, valid);
  ASSERT_EQ(valid.size(), 1u);
  engine::AsyncOp size = res->GetDownloadSizeAsync(keys, owner);
  ASSERT_TRUE(StepUntil([&] { return size.IsDone(); }));
  ASSERT_EQ(size.Status(), engine::AsyncOpStatus::Succeeded) << size.Error();
  // Nothing is cached yet, so the full size of the bundle is still to be downloaded.
  EXPECT_EQ(*size.ResultValue<int64_t>(), static_cast<int64_t>(extra.size));

  int called = 0;
  engine::AsyncOp download = res->DownloadDependenciesAsync(keys, owner, [&](engine::AsyncOp) { ++called; });
  // The transfer is real, so the loop pumps while it waits and also steps the engine, which moves
  // the operation forward.
  ASSERT_TRUE(hearth::test::PumpUntil([&] {
    engine_->Step();
    return download.IsDone();
  }));
  ASSERT_EQ(download.Status(), engine::AsyncOpStatus::Succeeded) << download.Error();
  EXPECT_EQ(called, 1);
  // Checked with the crc, so a stored copy of another version would not pass.
  EXPECT_TRUE(engine::BundleCache::IsCached(extra.name, extra.hash, extra.crc));
  // Now the blocking call reads it from the engine's cache, without the network.
  auto note = Common::Extend::AssetCatalogEx::LoadAsset<engine::TextAsset>("Assets/Res/Extra/note.txt");
  // The text can only come from the downloaded bundle, as no packaged asset has this key.
  EXPECT_EQ(note.ResultAs<engine::TextAsset>()->text(), "remote note");
  note.Release();

  // Uses the same counter as the download, which is why 2 is expected below.
  engine::AsyncOp clear = res->ClearDependencyCacheAsync(keys, owner, [&](engine::AsyncOp) { ++called; });
  ASSERT_TRUE(StepUntil([&] { return clear.IsDone(); }));
  EXPECT_EQ(called, 2);
  // Asked without a crc, so no copy with this hash may remain.
  EXPECT_FALSE(engine::BundleCache::IsCached(extra.name, extra.hash));
  EXPECT_EQ(res->m_dictObjectAssets[owner].size(), 3u) << "size, download and clear under the owner";
  // This overload takes the locations without an owner and releases its own handle, so the wait is
  // for the handle to become invalid. IsDone would not fit, since the operation may already be
  // gone.
  engine::AsyncOp selfReleasing = res->ClearDependencyCacheAsync(valid);
  ASSERT_TRUE(StepUntil([&] { return !selfReleasing.IsValid(); })) << "released when done";
  res->AUnload(owner);
  // Unloading the owner drops the last reference to the download, which ends the handle the test
  // still holds.
  EXPECT_FALSE(download.IsValid());
}

}  // namespace
