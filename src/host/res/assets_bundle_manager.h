#pragma once
// Direct bundles: loaded by file, without the catalog (docs/direct-bundles.md). An asset path names its
// bundle by its folder; a bundle is looked for in the persistent data folder first, then in the app
// package; the root bundle's manifest gives every bundle's dependencies, which load first.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/common/singleton.h"
#include "host/res/asset_bundle_info.h"
#include "host/res/bundle_manifest.h"

namespace Common::Utils {

class AssetsBundleManager : public Common::Template::Singleton<AssetsBundleManager> {
 public:
  static constexpr const char* kClassName = "AssetsBundleManager";
  static constexpr const char* kRootBundle = "AssetBundles";
  static constexpr const char* kManifestAsset = "AssetBundleManifest";
  // Where the app package keeps its direct bundles (the package's "assets" folder).
  static constexpr const char* kPackageFolder = "assets/";

  using AssetCallback = std::function<void(engine::Asset*)>;
  using ProgressCallback = std::function<void(float)>;

  void Init() override;

  std::map<std::string, InfoPtr> m_cacheAssetsBundle;
  std::map<std::string, InfoPtr> m_localAssetsBundle;
  InfoPtr m_rootAssetBundle;
  std::shared_ptr<BundleManifest> m_rootManifest;

  // Null (logged) for a name that would leave its folder.
  InfoPtr GetAssetBundleInfo(std::string name);
  InfoPtr GetAssetBundleInfoByPath(const std::string& path);
  std::optional<std::vector<std::string>> GetAllDependencies(const std::string& name);

  engine::Bundle* Load(const std::string& path);
  void LoadCoroutine(const std::string& path, BundleCallback loaded);
  void LoadAsync(const std::string& path, BundleCallback loaded, RequestProgress progress = {});
  LoadResultPtr LoadAsyncEx(const std::string& path, BundleCallback loaded, ResultCallback progress);
  engine::Asset* LoadAssetSync(const std::string& path);
  void LoadAssetCoroutine(const std::string& path, AssetCallback loaded);
  LoadResultPtr LoadAssetAsync(const std::string& path, AssetCallback loaded, ProgressCallback progress);

  // Unloads every direct bundle (the root included) with, for true, their assets; what the catalog
  // loaded is not touched. The infos stay and load again when asked.
  void UnloadAll(bool unloadAllLoadedObjects);

  static std::string _GenerateAssetBundleName(const std::string& path);
  static std::string _GetAssetNameFromPath(const std::string& path);

 private:
  void LoadRoot();
};

}  // namespace Common::Utils
