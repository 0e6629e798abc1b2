#pragma once
// One direct bundle: where its file is, what it depends on, the loaded bundle, and its loads
// (synchronous, and the frame-stepped forms with and without progress).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/bundle.h"
#include "engine/core/task.h"
#include "host/res/bundle_requests.h"

namespace Common::Utils {

class AssetBundleInfoLoadResult {
 public:
  // The creator's way to overwrite progress, loaded count, done flag and bundle.
  using Updater = std::function<void(float progress, uint32_t loadedCount, bool isDone, engine::Bundle* bundle)>;
  static std::shared_ptr<AssetBundleInfoLoadResult> Create(uint32_t totalCount, Updater& updater);

  float Progress() const { return m_progress; }
  bool IsDone() const { return m_isDone; }
  uint32_t TotalCount() const { return m_totalCount; }
  uint32_t LoadedCount() const { return m_loadedCount; }
  engine::Bundle* AssetBundle() const { return m_assetBundle.get(); }

 private:
  float m_progress = 0;
  bool m_isDone = false;
  uint32_t m_totalCount = 0;
  uint32_t m_loadedCount = 0;
  engine::Ref<engine::Bundle> m_assetBundle;
};

using LoadResultPtr = std::shared_ptr<AssetBundleInfoLoadResult>;
using BundleCallback = std::function<void(engine::Bundle*)>;
using RequestProgress = std::function<void(std::shared_ptr<BundleCreateRequest>)>;
using ResultCallback = std::function<void(LoadResultPtr)>;

class AssetBundleInfo : public std::enable_shared_from_this<AssetBundleInfo> {
 public:
  static constexpr const char* kClassName = "AssetBundleInfo";
  AssetBundleInfo(std::string path, std::string name);
  AssetBundleInfo(std::string path, std::string name, std::optional<std::vector<std::string>> dependencies);
  ~AssetBundleInfo();

  bool m_bIsLoading = false;
  std::string m_name;
  std::optional<std::vector<std::string>> m_arrDependencies;
  engine::Ref<engine::Bundle> m_assetBundle;
  std::string Path;
  int RefCount = 0;
  // What the manifest says is wrong with this bundle's dependencies (a cycle, a bundle it does not
  // list): the loads fail with it instead of running into it.
  std::string m_dependencyError;

  bool IsValid() const { return m_assetBundle.get() != nullptr; }
  bool IsLoading() const { return m_bIsLoading; }
  bool IsDone() const { return IsValid() && !m_bIsLoading; }
  const std::string& Name() const { return m_name; }

  // The loaded bundle, loading it (with its dependencies) now when nothing is loaded and no load runs.
  // Errors are logged and thrown.
  engine::Bundle* AssetBundle();
  engine::Task LoadCoroutine(BundleCallback loaded);
  engine::Task LoadAsync(BundleCallback loaded, RequestProgress progress = {});
  engine::Task LoadAsyncEx(ResultCallback rt, BundleCallback loaded, ResultCallback progress);
  // The record of the LoadAsyncEx that runs now, if one does: a second request waits for it.
  const LoadResultPtr& runningLoad() const { return running_; }

  // The entry of the loaded bundle for an asset name: a path as stored, or a file name (with or without
  // its ending, in any case). Empty when there is none.
  std::string EntryFor(const std::string& assetName);
  // Unloads the bundle and, with true, every asset loaded from it.
  void Unload(bool unloadAllLoadedObjects);

 private:
  void Store(engine::Bundle* bundle);
  LoadResultPtr running_;
  std::unordered_map<std::string, std::string> byName_;  // asset names already found -> entry path
};

using InfoPtr = std::shared_ptr<AssetBundleInfo>;

}  // namespace Common::Utils
