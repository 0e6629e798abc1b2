/*
 * Blocking loads and instantiations run on top of the asynchronous catalog: each starts a catalog
 * operation, waits for it, then either hands on the result or releases the handle and throws.
 * Instantiate first resolves the key itself and rewraps the location so that the synchronous
 * providers registered by Init can serve it. Separately, ResetTransformFunc installs TransformFunc
 * as the catalog's id transform, which turns a location into the address to read.
 */
#include "host/res/asset_catalog_ex.h"

#include <memory>

#include "engine/assets/bundle_cache.h"
#include "engine/assets/package.h"
#include "engine/core/log.h"
#include "host/common/game_define.h"
#include "host/net/downloader.h"
#include "host/res/bundle_name.h"
#include "host/res/res_manager.h"
#include "host/res/sync_providers.h"
#include "host/res/sync_resource_location.h"

namespace Common::Extend {

void AssetCatalogEx::Init() {
  SyncBundleProvider::CachedPath = engine::BundleCache::Folder();
  SyncBundleProvider::LocalPath = engine::Catalog::RuntimePath();
  engine::Catalog::AddProvider(std::make_shared<SyncBundledAssetProvider>());
  engine::Catalog::AddProvider(std::make_shared<SyncBundleProvider>());
}

// A location without options keeps its id. Otherwise the packaged copy wins when its crc equals
// the wanted one, or when no content server is set. With a server set, packaged crc 7 against a
// wanted 7 gives the runtime folder, while 7 against 9 gives the server address, which may then
// become a cache path.
std::string AssetCatalogEx::TransformFunc(const engine::Location& location) {
  const std::string& id = location.internalId();
  const auto options = location.data();
  if (!options) return id;
  engine::Log::Info("Source Path->" + id);
  const std::string name = BundleNameOf(location.primaryKey(), options->hash);
  if (!engine::IsContainedRelativePath(name)) {
    // A catalog entry must not steer a read or a request outside the bundle folders.
    engine::Log::Error("Redirect refused, the bundle name leaves its folder: " + name);
    return std::string();
  }
  const std::string& cdn = Game::GameDefine::ASSETS_CDN_URL();
  const auto& packaged = Common::Utils::ResManager::Instance()->AssetBundleMap();
  std::string address;
  auto it = packaged.find(name);
  // A packaged name can have a null location or no options. There is then no crc to compare, so
  // the packaged copy is used only while the server address is empty.
  const auto packagedOptions = it != packaged.end() && it->second ? it->second->data() : nullptr;
  if (it != packaged.end() && ((packagedOptions && packagedOptions->crc == options->crc) || cdn.empty())) {
    address = engine::Catalog::RuntimePath() + "/" + name;
  } else {
    address = cdn + "/" + name;
    if (Game::GameDefine::VersionInfo::CustomDownloader &&
        Common::Utils::Downloader::IsUrlCached(address, options->hash, options->crc)) {
      // The cache is looked up by the server address, so that address has to be built before it is
      // replaced.
      address = Common::Utils::Downloader::GetUrlCachedPath(address, options->hash);
    }
  }
  engine::Log::Info("Redirect Path->" + address);
  return address;
}

void AssetCatalogEx::ResetTransformFunc() { engine::Catalog::SetIdTransform(&TransformFunc); }

engine::LocationPtr AssetCatalogEx::GetResourceLocation(const std::string& key, engine::ResultType type) {
  std::vector<engine::LocationPtr> found;
  for (const auto& locator : engine::Catalog::locators()) {
    // Clearing keeps entries left by one locator from being taken as the next one's answer. The
    // first locator with a match decides, and only its first location is used.
    found.clear();
    if (locator && locator->Locate(key, type, found) && !found.empty()) return found.front();
  }
  return nullptr;
}

// Null and locations of other providers come back unchanged. Only direct dependencies are carried
// over, and each is given to the bundle provider whatever its own provider id was.
engine::LocationPtr AssetCatalogEx::CreateSyncResLocation(const engine::LocationPtr& location) {
  if (!location || location->providerId().find("BundledAssetProvider") == std::string::npos) return location;
  auto sync = std::make_shared<SyncResourceLocation>(location, SyncBundledAssetProvider::kId,
                                                     std::vector<engine::LocationPtr>{});
  for (const auto& dependency : location->dependencies()) {
    sync->AddDependency(std::make_shared<SyncResourceLocation>(dependency, SyncBundleProvider::kId,
                                                               std::vector<engine::LocationPtr>{}));
  }
  return sync;
}

namespace {

std::string WithError(std::string message, const engine::AsyncOp& op) {
  const std::string error = op.Error();
  if (!error.empty()) message += " Exception: " + error;
  return message;
}

}  // namespace

engine::AsyncOp AssetCatalogEx::LoadAsset(const std::string& key, engine::ResultType type) {
  engine::AsyncOp op = engine::Catalog::LoadAsset(key, type);
  op.WaitForCompletion();
  if (!op.IsDone()) {
    // Nobody receives the handle, so it is released here.
    op.Release();
    throw std::runtime_error("Sync LoadAsset failed to load in a sync way! " + key);
  }
  if (!op.ResultObject()) {
    // The message is built before the release because it reads the error from the operation.
    std::string message = WithError("Sync LoadAsset has null result " + key, op);
    op.Release();
    throw std::runtime_error(message);
  }
  return op;
}

engine::Ref<engine::Object> AssetCatalogEx::LoadAsset(const std::string& key, engine::ResultType type,
                                                      const TrackHandle& trackHandle) {
  engine::AsyncOp op = LoadAsset(key, type);
  if (trackHandle) trackHandle(op, key);
  // The result is read from the operation while its handle is still held, so this has to stay
  // above the release.
  engine::Ref<engine::Object> result(op.ResultObject());
  op.Release();
  return result;
}

engine::SceneObject* AssetCatalogEx::Instantiate(const std::string& key, engine::Transform* parent,
                                                 bool instantiateInWorldSpace, const TrackHandle& trackHandle) {
  engine::LocationPtr location = GetResourceLocation(key, engine::ResultType::Template);
  // An unknown key is an ordinary null here, while a failed build of a known key throws.
  if (!location) return nullptr;
  engine::AsyncOp op = engine::Catalog::Instantiate(CreateSyncResLocation(location), parent, instantiateInWorldSpace, true);
  // The synchronous providers serve it, so this drives the catalog without waiting for a frame.
  op.WaitForCompletion();
  if (!op.IsDone()) {
    op.Release();
    throw std::runtime_error("Sync Instantiate failed to finish! " + key);
  }
  auto* made = op.ResultAs<engine::SceneObject>();
  if (!made) {
    std::string message = WithError("Sync Instantiate has null result " + key, op);
    op.Release();
    throw std::runtime_error(message);
  }
  // Unlike the load above, success leaves the handle unreleased; trackHandle is how a caller gets
  // hold of it.
  if (trackHandle) trackHandle(op, key);
  return made;
}

}  // namespace Common::Extend
