/*
 * An asset path is split into a bundle name and an asset name; GetAssetBundleInfo maps the bundle
 * name to a shared info, and the info does the loading. The blocking calls use the info directly,
 * while the others start coroutines on CoroutineController. Init comes first, because it loads the
 * root bundle's manifest, from which each info created later takes its dependencies. Path-based
 * calls go through the same two static name functions, so a change there moves every lookup.
 */
#include "host/res/assets_bundle_manager.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "host/common/coroutine_controller.h"
#include "host/res/bundle_name.h"

namespace Common::Utils {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Normalized(const std::string& path) {
  // Doubled backslashes are replaced first; the other way round, each pair would become two
  // slashes and leave an empty folder name in the path.
  return Extend::ReplaceAll(Extend::ReplaceAll(path, "\\\\", "/"), "\\", "/");
}

// The endings are the ones _GenerateAssetBundleName adds. A new ending there has to be added here
// too, or the sweep in UnloadAll passes over such bundles.
bool IsDirectBundle(const engine::Bundle& b) {
  const std::string& n = b.name();
  return n == AssetsBundleManager::kRootBundle || n.ends_with(".pkg") || n.ends_with(".u3d");
}

// Second half of LoadAssetAsync, started once the bundles are done. The bundles count as total
// steps and the asset as one more: with 3 bundles and the asset half loaded, progress is 3.5 / 4 =
// 0.875.
engine::Task LoadAssetStep(LoadResultPtr record, InfoPtr info, std::string assetName, AssetsBundleManager::AssetCallback loaded,
                           AssetsBundleManager::ProgressCallback progress) {
  engine::Bundle* bundle = record->AssetBundle();
  if (!bundle) {
    if (loaded) loaded(nullptr);
    co_return;
  }
  const float total = static_cast<float>(record->TotalCount());
  auto request = std::make_shared<AssetLoadRequest>(bundle, info->EntryFor(assetName));
  request->Step();
  while (!request->isDone()) {
    // Completion is allowed only once the request reports 0.9, so this check has to stay inside
    // the loop that steps it.
    if (request->progress() >= 0.9f) request->allowCompletion = true;
    if (progress) progress((total + request->progress()) / (total + 1));
    co_await engine::NextFrame();
    request->Step();
  }
  if (progress) progress(1.f);
  if (request->asset()) {
    engine::Log::Info(engine::Format("[{0}]: {1} async load asset {2} success!", AssetsBundleManager::kClassName,
                                     info->Name(), assetName));
  } else {
    engine::Log::Error(engine::Format("[{0}]: {1} async load asset {2} failed: {3}", AssetsBundleManager::kClassName,
                                      info->Name(), assetName, request->error()));
  }
  if (loaded) loaded(request->asset());
  co_await engine::NextFrame();
}

engine::Task LoadAssetCoroutineTask(InfoPtr info, std::string assetName, AssetsBundleManager::AssetCallback loaded) {
  engine::Bundle* bundle = nullptr;
  // The callback writes to a local of this coroutine, which stays alive while the inner load is
  // awaited.
  co_await info->LoadCoroutine([&bundle](engine::Bundle* b) { bundle = b; });
  engine::Asset* asset = nullptr;
  if (bundle) {
    std::string entry = info->EntryFor(assetName);
    if (!entry.empty()) asset = bundle->LoadAsset(entry);
  }
  // The callback gets null both when no bundle came and when the bundle has no entry of that name.
  if (loaded) loaded(asset);
}

}  // namespace

void AssetsBundleManager::Init() {
  engine::Log::Info(engine::Format("[{0}]: AssetsBundleManager init!", kClassName));
  // Unloading walks the two maps, so it has to happen before they are cleared. The manifest is
  // dropped before LoadRoot so that the root's own info is created without dependencies.
  UnloadAll(true);
  m_cacheAssetsBundle.clear();
  m_localAssetsBundle.clear();
  m_rootManifest = nullptr;
  LoadRoot();
}

void AssetsBundleManager::LoadRoot() {
  m_rootAssetBundle = GetAssetBundleInfo(kRootBundle);
  engine::Bundle* root = m_rootAssetBundle ? m_rootAssetBundle->AssetBundle() : nullptr;
  if (!root)
    throw std::runtime_error(engine::Format("[{0}]: the root bundle {1} did not load: its manifest cannot be read", kClassName,
                                            kRootBundle));
  std::string entry = m_rootAssetBundle->EntryFor(kManifestAsset);
  // A root bundle without a manifest is tolerated, as is one that cannot be parsed below:
  // m_rootManifest stays null and infos get no dependency list. Only a root that does not load
  // stops Init.
  if (entry.empty()) {
    engine::Log::Warning(engine::Format("[{0}]: {1} holds no {2}: bundles load without their dependencies", kClassName,
                                        kRootBundle, kManifestAsset));
    return;
  }
  std::string error;
  auto* data = dynamic_cast<engine::DataAsset*>(root->LoadAsset(entry, engine::ResultType::Any, error));
  if (data) m_rootManifest = BundleManifest::FromJson(data->data(), error);
  if (!m_rootManifest)
    engine::Log::Error(engine::Format("[{0}]: {1} is not a bundle manifest: {2}", kClassName, kManifestAsset, error));
}

// Search order: known data-folder infos, a file in the data folder, known package infos, then a
// new package info. Because the file check precedes the package map, a bundle that appears in the
// data folder later replaces the packaged one at the next lookup. A missing package file is not
// noticed here but when the info loads. Names are lowercased, except the root's.
InfoPtr AssetsBundleManager::GetAssetBundleInfo(std::string name) {
  // A name comes from scripts: one that would leave its folder is refused.
  if (!engine::IsContainedRelativePath(name)) {
    engine::Log::Error(engine::Format("[{0}]: the bundle name \"{1}\" leaves the bundle folder; refused", kClassName, name));
    return nullptr;
  }
  if (name != kRootBundle) name = Lower(std::move(name));
  InfoPtr info;
  bool fresh = false;
  if (auto it = m_cacheAssetsBundle.find(name); it != m_cacheAssetsBundle.end()) {
    info = it->second;
  } else if (std::string cached = engine::Application::DataFolder() + "/" + name; std::filesystem::is_regular_file(cached)) {
    info = std::make_shared<AssetBundleInfo>(cached, name);
    m_cacheAssetsBundle[name] = info;
    fresh = true;
  } else if (auto local = m_localAssetsBundle.find(name); local != m_localAssetsBundle.end()) {
    info = local->second;
  } else {
    info = std::make_shared<AssetBundleInfo>(engine::Application::PackageFolder() + "/" + kPackageFolder + name, name);
    m_localAssetsBundle[name] = info;
    fresh = true;
  }
  // Dependencies are set once, when the info is created; an info created without a manifest is not
  // filled in by later lookups.
  if (fresh && m_rootManifest) {
    info->m_arrDependencies = m_rootManifest->GetAllDependencies(name, info->m_dependencyError);
    if (!info->m_dependencyError.empty())
      engine::Log::Error(engine::Format("[{0}]: {1}: {2}", kClassName, name, info->m_dependencyError));
  }
  // The count rises with each successful lookup, not only when the info is created.
  ++info->RefCount;
  return info;
}

InfoPtr AssetsBundleManager::GetAssetBundleInfoByPath(const std::string& path) {
  return GetAssetBundleInfo(_GenerateAssetBundleName(path));
}

// An empty optional means that no manifest is loaded. The name is looked up as given, without the
// lowercasing that GetAssetBundleInfo does.
std::optional<std::vector<std::string>> AssetsBundleManager::GetAllDependencies(const std::string& name) {
  if (!m_rootManifest) return std::nullopt;
  std::string error;
  auto deps = m_rootManifest->GetAllDependencies(name, error);
  if (!error.empty()) engine::Log::Error(engine::Format("[{0}]: {1}: {2}", kClassName, name, error));
  return deps;
}

engine::Bundle* AssetsBundleManager::Load(const std::string& path) {
  try {
    InfoPtr info = GetAssetBundleInfoByPath(path);
    return info ? info->AssetBundle() : nullptr;
  } catch (const std::exception&) {
    return nullptr;  // logged where it was raised
  }
}

void AssetsBundleManager::LoadCoroutine(const std::string& path, BundleCallback loaded) {
  if (InfoPtr info = GetAssetBundleInfoByPath(path)) CoroutineController::Start(info->LoadCoroutine(std::move(loaded)));
}

void AssetsBundleManager::LoadAsync(const std::string& path, BundleCallback loaded, RequestProgress progress) {
  if (InfoPtr info = GetAssetBundleInfoByPath(path))
    CoroutineController::Start(info->LoadAsync(std::move(loaded), std::move(progress)));
}

LoadResultPtr AssetsBundleManager::LoadAsyncEx(const std::string& path, BundleCallback loaded, ResultCallback progress) {
  InfoPtr info = GetAssetBundleInfoByPath(path);
  if (!info) return nullptr;
  LoadResultPtr record;
  // The record callback writes through a reference to a local, so it has to run before Start
  // returns.
  CoroutineController::Start(info->LoadAsyncEx([&record](LoadResultPtr r) { record = r; }, std::move(loaded), std::move(progress)));
  return record;
}

engine::Asset* AssetsBundleManager::LoadAssetSync(const std::string& path) {
  InfoPtr info = GetAssetBundleInfoByPath(path);
  if (!info) return nullptr;
  engine::Bundle* bundle = nullptr;
  try {
    // The info throws on a failed load; callers of this method get null instead, the same as for a
    // missing asset.
    bundle = info->AssetBundle();
  } catch (const std::exception&) {
    return nullptr;  // logged where it was raised
  }
  if (!bundle) return nullptr;
  const std::string entry = info->EntryFor(_GetAssetNameFromPath(path));
  return entry.empty() ? nullptr : bundle->LoadAsset(entry);
}

void AssetsBundleManager::LoadAssetCoroutine(const std::string& path, AssetCallback loaded) {
  InfoPtr info = GetAssetBundleInfoByPath(path);
  if (!info) {
    if (loaded) loaded(nullptr);
    return;
  }
  CoroutineController::Start(LoadAssetCoroutineTask(info, _GetAssetNameFromPath(path), std::move(loaded)));
}

LoadResultPtr AssetsBundleManager::LoadAssetAsync(const std::string& path, AssetCallback loaded, ProgressCallback progress) {
  InfoPtr info = GetAssetBundleInfoByPath(path);
  if (!info) {
    if (loaded) loaded(nullptr);
    return nullptr;
  }
  const std::string assetName = _GetAssetNameFromPath(path);
  // The flag is shared because the callback is copied into a std::function: all copies must see
  // the same value, so that the asset step starts once even if a finished record is reported
  // again.
  auto started = std::make_shared<bool>(false);
  LoadResultPtr record;
  CoroutineController::Start(info->LoadAsyncEx([&record](LoadResultPtr r) { record = r; }, nullptr,
                                               [info, assetName, loaded, progress, started](LoadResultPtr r) {
                                                 if (!r->IsDone()) {
                                                   const float total = static_cast<float>(r->TotalCount());
                                                   // Bundle progress is scaled to leave room for the
                                                   // asset step: with 3 bundles, 0.5 becomes 0.5 * 3 /
                                                   // 4 = 0.375, and finished bundles reach 0.75, where
                                                   // LoadAssetStep takes over.
                                                   if (progress) progress(r->Progress() * total / (total + 1));
                                                   return;
                                                 }
                                                 if (*started) return;
                                                 *started = true;
                                                 CoroutineController::Start(LoadAssetStep(r, info, assetName, loaded, progress));
                                               }));
  return record;
}

void AssetsBundleManager::UnloadAll(bool unloadAllLoadedObjects) {
  // The infos unload first, so that the sweep below meets only direct bundles that no info in the
  // maps has let go of.
  for (auto* map : {&m_cacheAssetsBundle, &m_localAssetsBundle})
    for (auto& [name, info] : *map) info->Unload(unloadAllLoadedObjects);
  // Direct bundles a manager made before this one (a restart) are found by their names.
  for (engine::Bundle* b : engine::Bundle::AllLoaded()) {
    if (!IsDirectBundle(*b)) continue;
    b->Unload(unloadAllLoadedObjects);
    delete b;
  }
}

// The folder below "Assets/" becomes the name: "D:\Game\Assets\Res\UI\Main.prefab" gives "Res/UI",
// then "Res_UI" and finally "res_ui.pkg". A scene, "Assets/Res/UI/Main.unity", gives "res_ui.u3d",
// so scenes and other assets of one folder are in different bundles.
std::string AssetsBundleManager::_GenerateAssetBundleName(const std::string& given) {
  std::string path = Normalized(given);
  if (size_t at = path.find("Assets/"); at != std::string::npos) path = path.substr(at + 7);
  if (size_t slash = path.rfind('/'); slash != std::string::npos) path = path.substr(0, slash);
  path = Extend::ReplaceAll(path, "/", "_");
  // The root's name is returned before the ending and the lowercasing, since it has to equal
  // kRootBundle exactly.
  if (path.starts_with("AssetBundles")) return path;
  path += given.ends_with(".unity") ? ".u3d" : ".pkg";
  return Lower(path);
}

// "Assets/Res/UI/Main.prefab" gives "Main.prefab", with its case and ending kept for EntryFor to
// match. A path with no slash, or with only a leading one, is returned whole.
std::string AssetsBundleManager::_GetAssetNameFromPath(const std::string& given) {
  std::string path = Normalized(given);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return path;
  return path.substr(slash + 1);
}

}  // namespace Common::Utils
