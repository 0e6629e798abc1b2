/*
 * Answers provide requests within the call, in two stages: a bundle is opened from disk, then an
 * asset is read out of it. The bundle provider completes its request with a resource that holds
 * the bundle, and the asset provider looks for that resource among its own request's dependency
 * results, so a bundle has to be among the dependencies of an asset's location. Failures go to
 * Complete as an error text. Releasing the bundle also unloads the assets taken from it.
 */
#include "host/res/sync_providers.h"

#include <memory>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_cache.h"
#include "engine/assets/package.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "host/res/bundle_name.h"

namespace Common::Extend {
namespace {

bool IsWebAddress(const std::string& path) {
  return path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0;
}

}  // namespace

void SyncBundleProvider::SyncAssetBundleResource::Unload() {
  if (m_AssetBundle) {
    m_AssetBundle->Unload(true);
    delete m_AssetBundle;
    // Cleared so that a second call does nothing: Release unloads first, and the destructor calls
    // Unload again later.
    m_AssetBundle = nullptr;
  }
}

bool SyncBundleProvider::SyncAssetBundleResource::Load(const engine::ProvideRequest& request, std::string& error) {
  const engine::Location& location = *request.location();
  const std::string path = request.TransformedId();
  const auto options = location.data();
  const bool insidePackage = engine::Application::Platform() == "Android" && path.rfind("jar:", 0) == 0;
  if (!IsWebAddress(path) || insidePackage) {
    m_AssetBundle = engine::Bundle::LoadFromFile(path, options ? options->crc : 0, error);
  } else {
    // A server bundle: only ever the copy the catalog system's download put in the engine's cache, or
    // the packaged one of the same name.
    if (options && (options->useCrcForCachedBundle || engine::BundleCache::IsCached(options->bundleName, options->hash))) {
      // Both names become folder names in the path, so they are checked before the path is put
      // together.
      if (engine::BundleCache::IsValidName(options->bundleName) && engine::BundleCache::IsValidName(options->hash)) {
        m_AssetBundle = engine::Bundle::LoadFromFile(
            CachedPath + "/" + options->bundleName + "/" + options->hash + "/__data", options->crc, error);
      }
    }
    // Reached when the bundle is not cached and also when opening the cached copy failed; the
    // error then reported is the one from this second try.
    if (!m_AssetBundle) {
      const std::string name = BundleNameOf(location.primaryKey(), options ? options->hash : std::string());
      if (engine::IsContainedRelativePath(name)) {
        m_AssetBundle = engine::Bundle::LoadFromFile(LocalPath + "/" + name, 0, error);
      } else {
        error = "the bundle name " + name + " leaves its folder";
      }
    }
  }
  if (!m_AssetBundle) engine::Log::Error("the bundle failed " + path);
  return m_AssetBundle != nullptr;
}

void SyncBundleProvider::Provide(const engine::ProvideRequest& request) {
  auto resource = std::make_shared<SyncAssetBundleResource>();
  std::string error;
  const bool loaded = resource->Load(request, error);
  // Passed as the base pointer type because std::any_cast matches the exact type: the casts in
  // Release and in the asset provider would find nothing in a pointer to the derived class.
  request.Complete(std::shared_ptr<engine::BundleResource>(resource), loaded, loaded ? std::string() : error);
}

void SyncBundleProvider::Release(const engine::Location& location, const std::any& asset) {
  const auto* held = std::any_cast<std::shared_ptr<engine::BundleResource>>(&asset);
  if (!held || !*held) {
    engine::Log::WarningFormat(
        "Releasing null asset bundle from location {0}.  This is an indication that the bundle failed to load.",
        location.ToString());
    return;
  }
  if (auto* resource = dynamic_cast<SyncAssetBundleResource*>(held->get())) resource->Unload();
}

void SyncBundledAssetProvider::Provide(const engine::ProvideRequest& request) {
  engine::Bundle* bundle = nullptr;
  for (const std::any& result : request.DependencyResults()) {
    const auto* resource = std::any_cast<std::shared_ptr<engine::BundleResource>>(&result);
    if (!resource || !*resource) continue;
    engine::Bundle* answer = (*resource)->GetAssetBundle();
    // The first bundle that is not null wins: for results null, B, C the asset is read from B.
    if (!bundle) bundle = answer;
  }
  const engine::Location& location = *request.location();
  if (!bundle) {
    request.Complete({}, false, "Unable to load dependent bundle from location " + location.ToString());
    return;
  }
  std::string error;
  if (request.wantsList()) {
    std::vector<engine::Asset*> assets = bundle->LoadAssetWithSubAssets(location.internalId(), request.requestedType(), error);
    std::vector<engine::Ref<engine::Asset>> refs(assets.begin(), assets.end());
    // An empty list counts as a failed load, and the error text is passed only then.
    const bool any = !refs.empty();
    request.Complete(std::move(refs), any, any ? std::string() : error);
    return;
  }
  engine::Asset* asset = bundle->LoadAsset(location.internalId(), request.requestedType(), error);
  if (!asset) {
    request.Complete({}, false, error);
    return;
  }
  request.CompleteWithObject(asset);
}

}  // namespace Common::Extend
