/*
 * Builds a complete package in a temporary folder as soon as the fixture object is created, so a
 * test starts from a working state and then spoils one part. The bundle is made first, because the
 * catalog records its CRC and size; the catalog and the settings are then written next to it. To
 * change one piece, a test builds a new catalog with another bundle id, CRC or provider and writes
 * it over the old one before initializing.
 */
#pragma once
// A small app package for catalog tests: one bundle under aa/, its catalog and the runtime settings,
// written by hand so a test can damage exactly one piece.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/bundle_file.h"
#include "engine/assets/texture.h"
#include "support/test_support.h"

namespace hearth::test {

// A 2x2 RGBA PNG: red, green / blue, white.
inline std::string TinyPng() {
  // Four bytes per pixel in RGBA order, all with alpha 255.
  engine::Texture t(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  return t.EncodePng();
}

struct CatalogFixturePackage {
  TempDir dir;
  std::string bundleBytes;
  uint32_t crc = 0;
  // A fixed text, not computed from the bundle's bytes. It ends up in the bundle's key and in its
  // cache path, so the bundle can change without moving either.
  std::string hash = "0123456789abcdef0123456789abcdef";

  CatalogFixturePackage() {
    engine::BundleWriter w;
    w.Add("Assets/Res/icon.png", engine::AssetType::Texture, TinyPng());
    w.Add("Assets/Res/hello.txt", engine::AssetType::Text, "hello");
    w.Add("Assets/Res/Card.prefab", engine::AssetType::Template,
          R"({"name":"Card","children":[{"name":"Icon"},{"name":"Label"}]})");
    w.Add("Assets/Res/Room.scene", engine::AssetType::Scene,
          R"({"name":"Room","roots":["Assets/Res/Card.prefab",{"name":"Light"}]})");
    bundleBytes = w.Build();
    // Taken from the finished bytes, since the catalog written below must match the file exactly.
    crc = engine::Crc32(bundleBytes);
    WriteFile(dir.path() / "package/aa/main.bundle", bundleBytes);
    WriteCatalog(CatalogJson("{Engine.Catalog.RuntimePath}/main.bundle", crc));
    WriteSettings();
  }
  std::string packageFolder() const { return dir.str() + "/package"; }
  std::string aa() const { return packageFolder() + "/aa"; }
  std::string primaryKey() const { return "main_" + hash + ".bundle"; }

  // The CRC is a parameter, so a test can record a wrong one while the file stays good. The size
  // still comes from the real bytes.
  nlohmann::json CatalogJson(const std::string& bundleId, uint32_t bundleCrc,
                             const std::string& provider = "Engine.BundleProvider") const {
    using nlohmann::json;
    json locs = json::array();
    locs.push_back({{"keys", {primaryKey()}},
                    {"id", bundleId},
                    {"provider", provider},
                    {"type", "Bundle"},
                    {"data", {{"hash", hash}, {"crc", bundleCrc}, {"bundleName", "main.bundle"},
                              {"bundleSize", bundleBytes.size()}}}});
    // The first element is spelled out as a std::pair so that the type of the whole list can be
    // deduced.
    for (auto [path, type] : {std::pair{"Assets/Res/icon.png", "Texture"}, {"Assets/Res/hello.txt", "Text"},
                              {"Assets/Res/Card.prefab", "Template"}}) {
      // The dependency names the bundle by the same key as the first location; if the two
      // differed, the asset's bundle could not be found.
      locs.push_back({{"keys", {path}}, {"id", path}, {"provider", "Engine.BundledAssetProvider"}, {"type", type},
                      {"dependencies", {primaryKey()}}});
    }
    locs.push_back({{"keys", {"Assets/Res/Room.scene"}}, {"id", "Assets/Res/Room.scene"},
                    {"provider", "Engine.SceneProvider"}, {"type", "Scene"}, {"dependencies", {primaryKey()}}});
    return {{"format", "hearth-catalog"}, {"version", 1}, {"locations", locs}};
  }
  void WriteCatalog(const nlohmann::json& catalog) const { WriteFile(aa() + "/catalog.json", catalog.dump()); }
  void WriteSettings() const {
    // The local catalog's id must resolve to the file WriteCatalog produces, so the two names have
    // to change together.
    WriteFile(aa() + "/settings.json", R"({"catalogLocations":[
      {"keys":["RemoteCatalogHash"],"id":"{Game.GameDefine.ASSETS_CDN_URL}/catalog_1.hash","provider":"Engine.TextProvider","type":"String"},
      {"keys":["LocalCatalog"],"id":"{Engine.Catalog.RuntimePath}/catalog.json","provider":"Engine.JsonProvider","type":"LocationMap"}],
      "properties":{"Custom.Folder":"sub"}})");
  }
};

}  // namespace hearth::test
