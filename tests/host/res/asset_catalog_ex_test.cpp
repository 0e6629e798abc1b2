// The key redirection, the synchronous providers, the blocking calls and the synchronous location.
#include <gtest/gtest.h>

#include "engine/assets/bundle_cache.h"
#include "engine/assets/locator.h"
#include "engine/core/scene_object.h"
#include "host/net/download_item.h"
#include "host/res/asset_catalog_ex.h"
#include "host/res/sync_providers.h"
#include "host/res/sync_resource_location.h"
#include "res_content.h"
#include "support/log_capture.h"

namespace {

using namespace Common::Extend;
using hearth::test::BundleSpec;
using hearth::test::LogCapture;
using hearth::test::ResContent;

// Builds a bundle location as a catalog would describe it. The id keeps its address placeholder,
// while hash, crc and bundle name travel in the request options.
std::shared_ptr<engine::Location> BundleLocation(const std::string& primaryKey, const std::string& hash, uint32_t crc,
                                                 const std::string& bundleName) {
  auto data = std::make_shared<engine::BundleRequestOptions>();
  data->hash = hash;
  data->crc = crc;
  data->bundleName = bundleName;
  return std::make_shared<engine::Location>(primaryKey, "{Game.GameDefine.ASSETS_CDN_URL}/" + bundleName,
                                            engine::providers::kBundle, engine::ResultType::Bundle,
                                            std::vector<engine::LocationPtr>{}, data);
}

// Adds to the packaged bundle a second one that is known to a catalog but is not part of the
// package.
class AssetCatalogExTest : public ResContent {
 protected:
  // A bundle only on the content server: "extra.bundle" with a template and a text, in a second catalog.
  BundleSpec extra{"extra.bundle", "fedcba9876543210fedcba9876543210",
                   {{"Assets/Res/Extra/Tree.prefab", {engine::AssetType::Template, R"({"name":"Tree"})"}},
                    {"Assets/Res/Extra/note.txt", {engine::AssetType::Text, "remote note"}}}};
  // The bundle file's content, kept so that a test can put it into the engine cache by hand.
  std::string extraBytes;

  // Registers the extra bundle's catalog beside the packaged one. The bundle file itself is not
  // placed anywhere the engine looks, so loading from it fails until a test stores extraBytes.
  void AddExtraCatalog() {
    hearth::test::TempDir dir;
    hearth::test::WriteBundle(extra, (dir.path() / "extra.bundle").string());
    extraBytes = hearth::test::ReadFile(dir.path() / "extra.bundle");
    nlohmann::json locations = nlohmann::json::array();
    hearth::test::AddCatalogEntries(locations, extra, "{Game.GameDefine.ASSETS_CDN_URL}/extra.bundle");
    engine::Catalog::AddLocator(engine::LocationMap::FromCatalogJson(nlohmann::json{{"locations", locations}}, "remote"));
  }
};

TEST_F(AssetCatalogExTest, RedirectionChoosesPackageServerOrDownloadCache) {
  const std::string cdn = "http://127.0.0.9:1/Android";
  const std::string runtime = engine::Catalog::RuntimePath();
  // A bundle the download queue holds: its file in the cache index's place.
  const std::string cachedHash = "11111111111111111111111111111111";
  Game::GameDefine::SetASSETS_CDN_URL(cdn);  // item keys are URLs without the server address
  auto item = std::make_shared<Common::Utils::DownloadItem>(cdn + "/extra.bundle", Common::Utils::Downloader::CachedDir(),
                                                            cachedHash, 77u, 10u);
  // Stages a finished download without any network: the version is recorded, the item is marked
  // done and a file lies at its cache path.
  item->UpdateCacedVersion(cachedHash, 77u);
  item->m_IsDone = true;
  std::filesystem::create_directories(std::filesystem::path(item->GetCachePath(cachedHash)).parent_path());
  hearth::test::WriteFile(item->GetCachePath(cachedHash), "bytes");

  struct Case {
    const char* what;
    std::string cdnUrl;
    engine::LocationPtr location;
    std::string expected;
  };
  const std::string h = packaged.hash;
  // The file name comes from the primary key with the hash cut out: "new_" + hash + ".bundle"
  // gives "new.bundle". A packaged bundle counts as unchanged only if its crc matches too, so crc
  // + 1 with the same hash goes to the server. A held download is used only for its own hash. With
  // no server address, a packaged name falls back to the package and any other keeps an empty
  // address, giving "/new.bundle". A name that climbs out of its folder yields an empty path.
  const Case cases[] = {
      {"unchanged packaged bundle", cdn, BundleLocation(packaged.PrimaryKey(), h, packaged.crc, packaged.name),
       runtime + "/ui_main.bundle"},
      {"changed packaged bundle", cdn, BundleLocation(packaged.PrimaryKey(), h, packaged.crc + 1, packaged.name),
       cdn + "/ui_main.bundle"},
      {"no server: packaged copy", "", BundleLocation(packaged.PrimaryKey(), h, packaged.crc + 1, packaged.name),
       runtime + "/ui_main.bundle"},
      {"no server, not packaged", "", BundleLocation("new_" + h + ".bundle", h, 5, "new.bundle"), "/new.bundle"},
      {"held by the download queue", cdn, BundleLocation("extra_" + cachedHash + ".bundle", cachedHash, 77, "extra.bundle"),
       item->GetCachePath(cachedHash)},
      {"other version than the held one", cdn, BundleLocation("extra_" + h + ".bundle", h, 77, "extra.bundle"),
       cdn + "/extra.bundle"},
      {"key without hash keeps its name", cdn, BundleLocation("plain.bundle", h, 5, "plain.bundle"),
       cdn + "/plain.bundle"},
      {"name leaving its folder", cdn, BundleLocation("../../etc_" + h + ".bundle", h, 5, "x"), ""},
  };
  // The queue entry is present for all rows, so the row with another hash shows that a held file
  // of the same name is not enough.
  Common::Utils::Downloader::CachedList()[item->m_Key] = item;
  for (const auto& c : cases) {
    Game::GameDefine::SetASSETS_CDN_URL(c.cdnUrl);
    // A fresh capture for each row keeps the line counts below separate.
    LogCapture log;
    EXPECT_EQ(AssetCatalogEx::TransformFunc(*c.location), c.expected) << c.what;
    if (!c.expected.empty()) {
      // The source line shows the id as the catalog has it, with the placeholder still in it, and
      // the redirect line shows the final path.
      ASSERT_EQ(log.lines().size(), 2u) << c.what;
      EXPECT_EQ(log.lines()[0].second, "Source Path->" + c.location->internalId());
      EXPECT_EQ(log.lines()[1].second, "Redirect Path->" + c.expected);
    } else {
      // A refused name is reported by one error instead of a silent empty path.
      EXPECT_EQ(log.Errors().size(), 1u) << c.what;
    }
  }
  auto asset = std::make_shared<engine::Location>(kPng, kPng, engine::providers::kBundledAsset, engine::ResultType::Texture);
  LogCapture log;
  // Locations that are not bundles pass through unchanged and write no log lines.
  EXPECT_EQ(AssetCatalogEx::TransformFunc(*asset), kPng) << "no bundle: the id as it is";
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AssetCatalogExTest, SyncLocationRoutesOnlyBundledAssetsToTheSynchronousProviders) {
  auto png = AssetCatalogEx::GetResourceLocation(kPng, engine::ResultType::Texture);
  ASSERT_TRUE(png);
  auto routed = AssetCatalogEx::CreateSyncResLocation(png);
  // The routed location is a new object, so the catalog's own location keeps its asynchronous
  // provider.
  ASSERT_NE(routed, png);
  EXPECT_EQ(routed->providerId(), "Common.Extend.SyncBundledAssetProvider");
  EXPECT_EQ(routed->internalId(), png->internalId());
  EXPECT_EQ(routed->primaryKey(), png->primaryKey());
  // The dependency is rerouted as well. A synchronous asset provider over an asynchronous bundle
  // could not finish within the call.
  ASSERT_EQ(routed->dependencies().size(), 1u);
  EXPECT_EQ(routed->dependencies()[0]->providerId(), "Common.Extend.SyncBundleProvider");
  EXPECT_EQ(routed->dependencies()[0]->primaryKey(), packaged.PrimaryKey());
  EXPECT_TRUE(routed->dependencies()[0]->dependencies().empty());
  // The hash stays that of the original location although the provider id differs, so both hash
  // alike for the same type.
  EXPECT_EQ(routed->Hash(engine::ResultType::Texture), png->Hash(engine::ResultType::Texture));

  auto json = std::make_shared<engine::Location>("x", "x.json", engine::providers::kJson, engine::ResultType::Json);
  EXPECT_EQ(AssetCatalogEx::CreateSyncResLocation(json), json) << "the very same location";
  EXPECT_EQ(AssetCatalogEx::GetResourceLocation(kMissing, engine::ResultType::Text), nullptr);
}

// Arguments are checked in the order key, id, provider. The first two rows leave two of them
// empty, and the error must name the earlier one.
TEST(SyncResourceLocation, ConstructorNamesTheFirstEmptyArgument) {
  struct Case {
    std::string key, id, provider;
    const char* named;
  };
  const Case cases[] = {{"", "", "p", "primaryKey"}, {"", "i", "", "primaryKey"}, {"k", "", "", "internalId"},
                        {"k", "i", "", "providerId"}};
  for (const auto& c : cases) {
    try {
      SyncResourceLocation l(c.key, c.id, c.provider, nullptr, 0, engine::ResultType::Any, {});
      ADD_FAILURE() << "no error for " << c.named;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
  SyncResourceLocation made("k", "id", "prov", nullptr, 7, engine::ResultType::Text, {});
  // The hash folds in id, provider, result type and the constructor's fifth argument, here 7,
  // multiplying by 31 between steps. The primary key plays no part. Unsigned arithmetic makes the
  // wraparound well defined.
  const uint32_t code = static_cast<uint32_t>(engine::Location::HashText("id")) * 31u +
                        static_cast<uint32_t>(engine::Location::HashText("prov"));
  const uint32_t expected = (code * 31u + static_cast<uint32_t>(engine::ResultType::Text)) * 31u + 7u;
  EXPECT_EQ(static_cast<uint32_t>(made.Hash(engine::ResultType::Text)), expected);
  EXPECT_EQ(made.ToString(), "id");
  EXPECT_FALSE(made.hasDependencies());
}

TEST_F(AssetCatalogExTest, BlockingLoadAndInstantiateFinishWithinTheCall) {
  // Remembered so the end of the test can show that all the loading took place without stepping
  // the engine.
  const long long frame = engine::Time::frame();
  // This overload hands back the operation itself, and the caller releases it.
  engine::AsyncOp op = AssetCatalogEx::LoadAsset<engine::TextAsset>(TextKey(1));
  ASSERT_TRUE(op.IsDone());
  EXPECT_EQ(op.ResultAs<engine::TextAsset>()->text(), "text 1");
  op.Release();

  std::vector<std::string> tracked;
  // This overload returns the asset and gives the handle only to the callback, together with the
  // key. A caller that wants the asset to stay loaded takes its own reference there.
  auto text = AssetCatalogEx::LoadAsset<engine::TextAsset>(
      TextKey(2), [&](engine::AsyncOp handle, const std::string& key) {
        tracked.push_back(key);
        handle.Acquire();  // kept, so the result outlives the call's release
      });
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "text 2");
  EXPECT_EQ(tracked, std::vector<std::string>{TextKey(2)});

  engine::SceneObject* box = AssetCatalogEx::Instantiate(kPrefab);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->name(), "Box");
  EXPECT_EQ(engine::Time::frame(), frame) << "no frame passed";
  // A prefab with no location gives null, whereas a blocking asset load with no result throws, as
  // the next test shows.
  EXPECT_EQ(AssetCatalogEx::Instantiate(kMissing), nullptr) << "no location: nothing";
}

TEST_F(AssetCatalogExTest, BlockingLoadOfAMissingAssetRaisesWithTheKey) {
  LogCapture log;
  try {
    AssetCatalogEx::LoadAsset<engine::TextAsset>(kMissing);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // Searching from position 0 only makes this a prefix test: the message opens with the key, and
    // the underlying cause follows later.
    EXPECT_EQ(std::string(e.what()).rfind(std::string("Sync LoadAsset has null result ") + kMissing, 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find(" Exception: "), std::string::npos) << e.what();
  }
}

TEST_F(AssetCatalogExTest, SyncProvidersReadServerBundlesOnlyFromTheEngineCache) {
  AddExtraCatalog();
  // The placeholder in the catalog is filled in when the bundle is loaded, so setting the address
  // after adding the catalog is enough.
  Game::GameDefine::SetASSETS_CDN_URL("http://127.0.0.9:1/Android");  // nothing listens there
  LogCapture log;
  try {
    // The catalog finds the prefab, but its bundle is redirected to a server address. The
    // synchronous provider does not download, so the call must throw instead of waiting.
    AssetCatalogEx::Instantiate("Assets/Res/Extra/Tree.prefab");
    FAIL() << "a server bundle that is not cached must not load";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Sync Instantiate has null result Assets/Res/Extra/Tree.prefab", 0), 0u)
        << e.what();
  }
  bool failedLine = false;
  // Other errors may be logged too, so the lines are searched. The exact text also proves that the
  // redirected address was used and not the raw id.
  for (auto& e : log.Errors()) failedLine |= e == "the bundle failed http://127.0.0.9:1/Android/extra.bundle";
  EXPECT_TRUE(failedLine);

  std::string error;
  // The entry is stored under the same name, hash and crc that the catalog gives.
  ASSERT_TRUE(engine::BundleCache::Store(extra.name, extra.hash, extra.crc, extraBytes, error)) << error;
  // The same call now succeeds with the server still unreachable, which also shows that the
  // earlier failure is not remembered.
  engine::SceneObject* tree = AssetCatalogEx::Instantiate("Assets/Res/Extra/Tree.prefab");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->name(), "Tree");
}

TEST_F(AssetCatalogExTest, ReleasingANullBundleWarns) {
  SyncBundleProvider provider;
  auto location = BundleLocation(packaged.PrimaryKey(), packaged.hash, 0, packaged.name);
  LogCapture log;
  // An empty value stands for a bundle that never loaded. Release must warn and return, and must
  // not throw on the missing object.
  provider.Release(*location, std::any{});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].first, engine::LogType::Warning);
  // The warning quotes the location's id as written, so the placeholder is still in it.
  EXPECT_EQ(log.lines()[0].second, "Releasing null asset bundle from location {Game.GameDefine.ASSETS_CDN_URL}/ui_main.bundle."
                                   "  This is an indication that the bundle failed to load.");
}

}  // namespace
