// Script registration of the direct-bundle manager, its bundle infos, load records and requests.
#include "engine/lua/bind.h"
#include "host/res/assets_bundle_manager.h"

namespace Common::Utils {
namespace {

using Manager = AssetsBundleManager;
std::shared_ptr<Manager> Instance() { return Manager::Instance(); }
InfoPtr GetInfo(Manager& m, const std::string& name, BundleCallback) { return m.GetAssetBundleInfo(name); }
InfoPtr GetInfoByPath(Manager& m, const std::string& path, BundleCallback) { return m.GetAssetBundleInfoByPath(path); }
void LoadAsync(Manager& m, const std::string& path, BundleCallback loaded, RequestProgress progress) {
  m.LoadAsync(path, std::move(loaded), std::move(progress));
}
void UnloadAll(Manager& m, std::optional<bool> all) { m.UnloadAll(all.value_or(true)); }
std::vector<std::string> Cached(Manager& m) {
  std::vector<std::string> names;
  for (auto& [n, i] : m.m_cacheAssetsBundle) names.push_back(n);
  return names;
}
std::vector<std::string> Local(Manager& m) {
  std::vector<std::string> names;
  for (auto& [n, i] : m.m_localAssetsBundle) names.push_back(n);
  return names;
}

std::string InfoName(AssetBundleInfo& i) { return i.Name(); }
std::string InfoPath(AssetBundleInfo& i) { return i.Path; }
int InfoRefCount(AssetBundleInfo& i) { return i.RefCount; }
void SetInfoRefCount(AssetBundleInfo& i, int v) { i.RefCount = v; }
bool InfoValid(AssetBundleInfo& i) { return i.IsValid(); }
bool InfoLoading(AssetBundleInfo& i) { return i.IsLoading(); }
bool InfoDone(AssetBundleInfo& i) { return i.IsDone(); }
std::optional<std::vector<std::string>> InfoDeps(AssetBundleInfo& i) { return i.m_arrDependencies; }
engine::Bundle* InfoBundle(AssetBundleInfo& i) {
  try {
    return i.AssetBundle();
  } catch (const std::exception&) {
    return nullptr;  // logged where it was raised
  }
}

float Progress(AssetBundleInfoLoadResult& r) { return r.Progress(); }
bool Done(AssetBundleInfoLoadResult& r) { return r.IsDone(); }
int Total(AssetBundleInfoLoadResult& r) { return static_cast<int>(r.TotalCount()); }
int Loaded(AssetBundleInfoLoadResult& r) { return static_cast<int>(r.LoadedCount()); }
engine::Bundle* ResultBundle(AssetBundleInfoLoadResult& r) { return r.AssetBundle(); }

float RequestProgressOf(BundleCreateRequest& r) { return r.progress(); }
bool RequestDone(BundleCreateRequest& r) { return r.isDone(); }

}  // namespace

HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<Manager>("Common.Utils.AssetsBundleManager")
      .staticProperty<&Instance>("Instance")
      .method<&GetInfo>("GetAssetBundleInfo")
      .method<&GetInfoByPath>("GetAssetBundleInfoByPath")
      .method<&Manager::GetAllDependencies>("GetAllDependencies")
      .method<&Manager::Load>("Load")
      .method<&Manager::LoadCoroutine>("LoadCoroutine")
      .method<&LoadAsync>("LoadAsync")
      .method<&Manager::LoadAsyncEx>("LoadAsyncEx")
      .method<&Manager::LoadAssetSync>("LoadAssetSync")
      .method<&Manager::LoadAssetCoroutine>("LoadAssetCoroutine")
      .method<&Manager::LoadAssetAsync>("LoadAssetAsync")
      .method<&UnloadAll>("UnloadAll")
      .property<&Cached>("CachedBundleNames")
      .property<&Local>("LocalBundleNames")
      .staticMethod<&Manager::_GenerateAssetBundleName>("_GenerateAssetBundleName")
      .staticMethod<&Manager::_GetAssetNameFromPath>("_GetAssetNameFromPath");

  ClassBuilder<AssetBundleInfo>("Common.Utils.AssetBundleInfo")
      .property<&InfoName>("Name")
      .property<&InfoPath>("Path")
      .property<&InfoRefCount, &SetInfoRefCount>("RefCount")
      .property<&InfoValid>("IsValid")
      .property<&InfoLoading>("IsLoading")
      .property<&InfoDone>("IsDone")
      .property<&InfoDeps>("Dependencies")
      .property<&InfoBundle>("AssetBundle");

  ClassBuilder<AssetBundleInfoLoadResult>("Common.Utils.AssetBundleInfoLoadResult")
      .property<&Progress>("Progress")
      .property<&Done>("IsDone")
      .property<&Total>("TotalCount")
      .property<&Loaded>("LoadedCount")
      .property<&ResultBundle>("AssetBundle");

  ClassBuilder<BundleCreateRequest>("Common.Utils.BundleCreateRequest")
      .property<&RequestProgressOf>("progress")
      .property<&RequestDone>("isDone");
}

}  // namespace Common::Utils
