#pragma once
// A small app package for resource tests: one packaged bundle "ui_main.bundle" with text assets, a
// texture, a template, sprite atlases and a font material, its catalog and runtime settings; an engine
// running fast frames; the catalog system initialised with the key redirection installed.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/bundle_file.h"
#include "engine/assets/catalog.h"
#include "engine/assets/provider.h"
#include "engine/assets/texture.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "host/common/game_define.h"
#include "host/net/downloader.h"
#include "host/res/asset_catalog_ex.h"
#include "host/res/res_manager.h"
#include "support/test_support.h"

namespace hearth::test {

struct BundleSpec {
  std::string name;  // "ui_main.bundle"
  std::string hash;  // 32 hexadecimal digits
  // Each entry is an asset key with its type and raw content. The same list feeds the bundle file
  // and the catalog, so the two cannot disagree on keys.
  std::vector<std::pair<std::string, std::pair<engine::AssetType, std::string>>> assets;
  // Zero until WriteBundle has run, like the size below.
  uint32_t crc = 0;
  uint64_t size = 0;
  // Seven is the length of ".bundle", so the name must end in it: "ui_main.bundle" with a hash H
  // gives "ui_main_H.bundle".
  std::string PrimaryKey() const { return name.substr(0, name.size() - 7) + "_" + hash + ".bundle"; }
};

// The package's runtime settings: the remote catalog hash on the CDN, the cached catalog beside it.
inline std::string PackagedRuntimeSettings() {
  // The ids in braces are stored as literal text here. This function expands nothing.
  nlohmann::json settings = {
      {"catalogLocations",
       {{{"keys", {"AddressablesMainContentCatalogRemoteHash"}},
         {"id", "{Game.GameDefine.ASSETS_CDN_URL}/catalog_1.hash"},
         {"provider", engine::providers::kText}},
        {{"keys", {"AddressablesMainContentCatalogCacheHash"}},
         {"id", "{Engine.Catalog.RuntimePath}/catalog.json"},
         {"provider", engine::providers::kJson}}}}};
  return settings.dump();
}

inline std::string TinyPng(int w, int h) {
  // Four bytes per pixel, so a 4 by 2 image needs 32. The cast comes first so that the product is
  // computed as size_t and not as int.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 200);
  engine::Texture t(w, h, px);
  return t.EncodePng();
}

// Writes the bundle's file and fills in its CRC and size.
inline void WriteBundle(BundleSpec& b, const std::string& path) {
  engine::BundleWriter w;
  for (auto& [key, content] : b.assets) w.Add(key, content.first, content.second);
  // Write has to come before file_size, which throws when the file does not exist.
  b.crc = w.Write(path);
  b.size = std::filesystem::file_size(path);
}

// Catalog locations of a bundle and its assets. `bundleId` is the bundle location's internal id.
inline void AddCatalogEntries(nlohmann::json& locations, const BundleSpec& b, const std::string& bundleId) {
  // Registered under PrimaryKey, the same text that each asset below lists as its dependency. That
  // shared string is what ties an asset to its bundle.
  locations.push_back({{"keys", {b.PrimaryKey()}},
                       {"id", bundleId},
                       {"provider", engine::providers::kBundle},
                       {"type", "Bundle"},
                       {"data", {{"hash", b.hash}, {"crc", b.crc}, {"bundleName", b.name}, {"bundleSize", b.size}}}});
  for (auto& [key, content] : b.assets) {
    locations.push_back({{"keys", {key}},
                         {"id", key},
                         {"provider", engine::providers::kBundledAsset},
                         {"type", std::string(engine::AssetTypeName(content.first))},
                         {"dependencies", {b.PrimaryKey()}}});
  }
}

class ResContent : public ::testing::Test {
 protected:
  static constexpr int kTextCount = 4;
  static std::string TextKey(int i) { return "Assets/Res/Text/t" + std::to_string(i) + ".txt"; }
  static constexpr const char* kPng = "Assets/Res/UI/icon.png";
  static constexpr const char* kPrefab = "Assets/Res/Prefabs/Box.prefab";
  // SetUp adds no asset under this key, so loading it fails.
  static constexpr const char* kMissing = "Assets/Res/Text/missing.txt";

  BundleSpec packaged{"ui_main.bundle", "0123456789abcdef0123456789abcdef", {}};

  void SetUp() override {
    engine::Application::SetPackageFolder(package_.str());
    engine::Application::SetDataFolder(data_.str());
    Game::GameDefine::SetASSETS_CDN_URL("");
    Common::Utils::Downloader::ResetCachedList();
    for (int i = 0; i < kTextCount; ++i) packaged.assets.push_back({TextKey(i), {engine::AssetType::Text, "text " + std::to_string(i)}});
    packaged.assets.push_back({kPng, {engine::AssetType::Texture, TinyPng(4, 2)}});
    packaged.assets.push_back({kPrefab, {engine::AssetType::Template, R"({"name":"Box"})"}});
    packaged.assets.push_back({"Assets/Res/Maps/Atlas.png", {engine::AssetType::Texture, TinyPng(8, 8)}});
    const std::string atlas = R"({"texture":"Assets/Res/Maps/Atlas.png","sprites":[{"name":"a","rect":[0,0,4,4]}]})";
    packaged.assets.push_back({"Assets/Res/SpriteAltas/UI_Common.spriteatlas", {engine::AssetType::SpriteAtlas, atlas}});
    packaged.assets.push_back({"Assets/Res/Maps/Altas/Room1.spriteatlas", {engine::AssetType::SpriteAtlas, atlas}});
    packaged.assets.push_back({"Assets/Res/Fonts/Main.mat", {engine::AssetType::Material, R"({"shader":"Text"})"}});
    ExtraAssets(packaged);
    std::filesystem::create_directories(package_.path() / "aa");
    WriteBundle(packaged, (package_.path() / "aa" / packaged.name).string());
    nlohmann::json locations = nlohmann::json::array();
    AddCatalogEntries(locations, packaged, "{Game.GameDefine.ASSETS_CDN_URL}/" + packaged.name);
    catalogText = nlohmann::json{{"locatorId", "packaged"}, {"locations", locations}}.dump();
    WriteFile(package_.path() / "aa" / "catalog.json", catalogText);
    WriteFile(package_.path() / "aa" / "settings.json", PackagedRuntimeSettings());

    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{1.0 / 60, true});
    auto init = engine::Catalog::Initialize();
    ASSERT_TRUE(init.WaitForCompletion(10)) << "catalog initialisation";
    ASSERT_EQ(init.Status(), engine::AsyncOpStatus::Succeeded) << init.Error();
    init.Release();
    Common::Extend::AssetCatalogEx::Init();
    Common::Extend::AssetCatalogEx::ResetTransformFunc();
    // A manager of its own: one left by an earlier test of the same run may still hold queued loads.
    Common::Template::Singleton<Common::Utils::ResManager>::Release();
    res = Common::Utils::ResManager::Instance();
    res->GetAssetBundleMap(catalogText);
  }

  void TearDown() override {
    // The fixture's own pointer goes first, otherwise it would keep the manager alive past the
    // singleton's release and the catalog's shutdown.
    res.reset();
    Common::Template::Singleton<Common::Utils::ResManager>::Release();
    engine::Catalog::Shutdown();
    engine_.reset();
    Game::GameDefine::SetASSETS_CDN_URL("");
    Common::Utils::Downloader::ResetCachedList();
  }

  // More assets for a test's own bundle contents.
  virtual void ExtraAssets(BundleSpec&) {}

  // Runs frames until the condition holds; false after `limit` frames.
  template <typename Pred>
  bool StepUntil(Pred done, int limit = 600) {
    // The condition is tested before each frame and once more on return, so one that already holds
    // costs no frame. It must be free of side effects.
    for (int i = 0; i < limit && !done(); ++i) engine_->Step();
    return done();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine_->Step();
  }

  // Members are destroyed in reverse order, so the folders declared first outlive the engine and
  // the manager.
  TempDir package_;
  TempDir data_;
  std::unique_ptr<engine::Engine> engine_;
  std::shared_ptr<Common::Utils::ResManager> res;
  std::string catalogText;
};

}  // namespace hearth::test
