#include "host/res/res_manager.h"

#include <set>
#include <string_view>

#include "engine/assets/bundle_cache.h"
#include "engine/assets/late_requests.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/core/application.h"
#include "host/common/game_define.h"
#include "host/common/game_scheduler.h"
#include "host/net/downloader.h"
#include "host/res/asset_catalog_ex.h"
#include "host/res/bundle_name.h"

namespace Common::Utils {
namespace {

// The length test comes first because the unsigned subtraction would wrap for a short text:
// "a.txt" has 5 characters, ".bundle" has 7.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The locations of a key list; texts are located through the catalogs.
std::vector<engine::LocationPtr> AllLocations(const CatalogKeys& keys) {
  // Given locations come first, then those found for each text in order. Duplicates are kept, and
  // a text that yields no location adds nothing.
  std::vector<engine::LocationPtr> out = keys.locations;
  for (const auto& key : keys.keys) {
    auto found = engine::Catalog::LocateAll(key);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

}  // namespace

// Files the operation with the load handle as its owner. The Refer passed by the handle shares
// ownership, so the map entry also keeps the handle alive until AUnload is called for it.
void RegisterLoadOperation(const engine::AsyncOp& operation, const Refer& handle) {
  ResManager::Instance()->CreateReference(operation, handle);
}

// Reached from a handle's Release. That Refer carries a bare identity without a share, which still
// finds the entry because Refer compares ids alone.
void UnloadLoadHandle(const Refer& handle) { ResManager::Instance()->AUnload(handle); }

// The hooks installed by Init hold the manager weakly, so they fall silent when it goes; they are not
// cleared here, since at process exit the hooks' own storage may already be gone.
ResManager::~ResManager() = default;

// The manager must already be held by a shared_ptr here. Otherwise weak_from_this gives an empty
// pointer and every hook below does nothing or answers null.
void ResManager::Init() {
  std::weak_ptr<ResManager> weak = weak_from_this();
  engine::LateRequests::SetFontMaterialRequested([weak](engine::Object* text, const std::string& name) {
    auto self = weak.lock();
    return self ? self->OnTextMaterialRequest(text, name) : nullptr;
  });
  engine::LateRequests::SetSpriteSetRequested([weak](int hashCode, const std::string& name) {
    auto self = weak.lock();
    return self ? self->OnSpriteAssetRequest(hashCode, name) : nullptr;
  });
  engine::LateRequests::SetAtlasRequested([weak](const std::string& name, engine::LateRequests::AtlasHandBack back) {
    if (auto self = weak.lock()) self->OnAltasRequested(name, std::move(back));
  });
  // The scheduler pumps the load queue every frame and drops it when the update flow starts or the
  // application quits.
  auto& links = Game::GameScheduler::links();
  links.resourcesUpdate = [weak] {
    if (auto self = weak.lock()) self->OnUpdate();
  };
  links.resourcesReset = [weak] {
    if (auto self = weak.lock()) self->Reset();
  };
}

// ---------------------------------------------------------------- load and free

template <typename T>
engine::AsyncOp ResManager::LoadAs(const std::string& key, const Refer& refer, ObjectCallback callback,
                                   CatalogAssetLoadType loadType, bool synchronous, bool queued) {
  typename CatalogAssetInfo<T>::Callback typed;
  // Wrapped only when set: a lambda around an empty function would count as a callback, and
  // calling it would throw.
  if (callback) typed = [callback = std::move(callback)](LoadedAs<T>* result) { callback(result); };
  // A load that is only queued has no operation yet, so the returned handle is empty; a new
  // synchronous load is complete on return.
  return AAS_Load<T>(key, refer, std::move(typed), loadType, synchronous, queued)->Operation();
}

engine::AsyncOp ResManager::LoadByKeyEnding(const std::string& key, const Refer& refer, ObjectCallback callback,
                                            CatalogAssetLoadType loadType, bool synchronous, bool queued) {
  // The match is case-sensitive and needs no dot; "Assets/Res/a.png" becomes a texture, while
  // "a.asset" falls through to the plain object type. The choice matters beyond this call, as
  // AAS_Load throws when the key already has a handle of another type.
  if (EndsWith(key, "spriteatlas")) return LoadAs<engine::SpriteAtlas>(key, refer, std::move(callback), loadType, synchronous, queued);
  if (EndsWith(key, "png")) return LoadAs<engine::Texture>(key, refer, std::move(callback), loadType, synchronous, queued);
  if (EndsWith(key, "prefab")) return LoadAs<engine::TemplateAsset>(key, refer, std::move(callback), loadType, synchronous, queued);
  if (EndsWith(key, "txt")) return LoadAs<engine::TextAsset>(key, refer, std::move(callback), loadType, synchronous, queued);
  return LoadAs<engine::Object>(key, refer, std::move(callback), loadType, synchronous, queued);
}

engine::AsyncOp ResManager::LuaAPI_Load(const std::string& key, const Refer& refer, ObjectCallback callback,
                                        bool synchronous, bool queued) {
  return LoadByKeyEnding(key, refer, std::move(callback), CatalogAssetLoadType::LoadAsset, synchronous, queued);
}

engine::AsyncOp ResManager::LuaAPI_LoadInstantiateObject(const std::string& key, const Refer& refer,
                                                         ObjectCallback callback, bool synchronous, bool queued) {
  return LoadByKeyEnding(key, refer, std::move(callback), CatalogAssetLoadType::LoadAssetInstantiate, synchronous,
                         queued);
}

engine::AsyncOp ResManager::AAS_LoadSceneAsync(const std::string& key, int loadMode, bool activateOnLoad,
                                               int priority) {
  engine::Log::InfoFormat("Resources Async Load Scene Asset Path :{0}", key);
  // The scene operation is recorded under no owner, so AUnload and AUnloadAll do not reach it. The
  // caller has to keep it for UnloadSceneAsync.
  return engine::Catalog::LoadScene(key, static_cast<engine::LoadSceneMode>(loadMode), activateOnLoad, priority);
}

engine::AsyncOp ResManager::UnloadSceneAsync(engine::AsyncOp scene, bool autoReleaseHandle) {
  return engine::Catalog::UnloadScene(std::move(scene), autoReleaseHandle);
}

void ResManager::PushCatalogAssetInfo(const InfoPtr& info, bool queued) {
  if (info->IsLoading()) return;
  if (info->synchronization() || !queued) info->ExecuteLoad();
  else WaitPool.push_back(info);  // one entry per request, as asked
}

void ResManager::OnUpdate() {
  int started = 0;
  while (!WaitPool.empty() && started < kMaxStartsPerUpdate) {
    InfoPtr info = std::move(WaitPool.front());
    WaitPool.pop_front();
    // A later entry of a key started already (from the pool or at once) starts nothing, and so does
    // not use up one of the frame's starts.
    if (info->IsLoading() || info->IsDone()) continue;
    info->ExecuteLoad();
    ++started;
  }
}

void ResManager::Reset() { WaitPool.clear(); }

void ResManager::CreateReference(const engine::AsyncOp& handle, const Refer& refer) {
  // Operations without an owner cannot be found by AUnload; AUnloadAll releases them.
  if (!refer) m_listGlobalAssets.push_back(handle);
  else m_dictObjectAssets[refer].push_back(handle);
}

void ResManager::CreateReference(const InfoPtr& info, const Refer& refer) {
  // A load without an owner adds no count, so it does not hold the handle once the last counted
  // owner is unloaded.
  if (!info || !refer) return;
  // One entry per request, duplicates included: an owner that loads a key twice holds two entries
  // and a count of 2, and AUnload takes both back.
  m_dictReferAssetInfo[refer].push_back(info);
  info->IncrRefCount();
}

// Hands over the owner's handles with their counts untouched, so the shares travel with the list.
// Pass it on to SetReference to move them to another owner; nullopt means the owner had no entry.
std::optional<std::vector<ResManager::InfoPtr>> ResManager::RemoveReference(const Refer& refer) {
  auto it = m_dictReferAssetInfo.find(refer);
  if (it == m_dictReferAssetInfo.end()) return std::nullopt;
  std::vector<InfoPtr> list = std::move(it->second);
  m_dictReferAssetInfo.erase(it);
  return list;
}

void ResManager::SetReference(const std::optional<std::vector<InfoPtr>>& infos, const Refer& refer) {
  if (!infos || !refer) return;
  // Counts are not raised here, so the list has to bring its own shares, as one from
  // RemoveReference does. On a conflict the existing entry stays as it was.
  if (!m_dictReferAssetInfo.emplace(refer, *infos).second) {
    throw std::invalid_argument("SetReference: the owner already holds loads; free or move them first.");
  }
}

// Gives back the owner's shares, then releases operations recorded directly under it. With owners
// A and B on one key the count is 2: unloading A leaves 1 and the asset stays; unloading B reaches
// 0, and a finished handle calls back here as owner, where the second half releases its operation.
// An unknown owner changes nothing.
void ResManager::AUnload(const Refer& refer) {
  if (auto it = m_dictReferAssetInfo.find(refer); it != m_dictReferAssetInfo.end()) {
    // Taken out first: releasing a handle comes back here with the handle as owner.
    std::vector<InfoPtr> infos = std::move(it->second);
    m_dictReferAssetInfo.erase(it);
    for (auto& entry : infos) {
      // Dropped as soon as it is handled, while its memory is still in the cache.
      const InfoPtr info = std::move(entry);
      info->DecrRefCount();
      auto keyed = m_dictCatalogAssetInfo.find(info->Path());
      if (keyed != m_dictCatalogAssetInfo.end() && keyed->second->RefCount() <= 0) {
        // Moved out before the erase because the entry's key is a view of text inside this handle,
        // which must outlive the entry.
        InfoPtr dropped = std::move(keyed->second);
        m_dictCatalogAssetInfo.erase(keyed);
        // For a finished handle DecrRefCount has usually released the operation already; the
        // second call then finds no entry and does nothing.
        dropped->Release();
      }
    }
  }
  if (auto it = m_dictObjectAssets.find(refer); it != m_dictObjectAssets.end()) {
    // Detached from the map before releasing, so a nested call for the same owner cannot touch the
    // list being walked.
    OpList handles = std::move(it->second);
    m_dictObjectAssets.erase(it);
    for (const auto& handle : handles) {
      if (handle.IsValid()) handle.Release();
    }
  }
}

void ResManager::AUnloadAll() {
  // Only operations are released here: the key map, the owners' handle lists, their counts and the
  // wait pool stay. A handle whose operation has become invalid reports not done, so the next
  // request for its key loads again.
  auto owners = std::move(m_dictObjectAssets);
  m_dictObjectAssets.clear();
  for (auto& [owner, handles] : owners) {
    for (const auto& handle : handles) {
      if (handle.IsValid()) handle.Release();
    }
  }
  auto globals = std::move(m_listGlobalAssets);
  m_listGlobalAssets.clear();
  for (const auto& handle : globals) {
    if (handle.IsValid()) handle.Release();
  }
}

// Every asset of this engine belongs to the bundle it was loaded from and goes when the bundle's last
// operation is released; copies belong to whoever received them. So no loaded asset is left without a
// holder, and there is nothing for this call to unload.
void ResManager::AUnloadUnused() {}

// The recorded copy stays in its owner's list; the unload paths test IsValid before releasing what
// they find there.
void ResManager::Release(const engine::AsyncOp& handle) { handle.Release(); }

// ---------------------------------------------------------------- catalog and update

engine::AsyncOp ResManager::Track(engine::AsyncOp handle, const Refer& refer, OpCallback callback) {
  // Recorded before the subscription: for an operation that is already complete the callback may
  // run at once, and it can then free the owner with the operation included.
  CreateReference(handle, refer);
  if (callback) handle.Completed(std::move(callback));
  return handle;
}

engine::AsyncOp ResManager::AutoUpdateInitializeAsync(const Refer& refer, OpCallback callback) {
  return Track(engine::Catalog::Initialize(), refer, std::move(callback));
}

engine::AsyncOp ResManager::ALoadRuntimeData(const Refer& refer, OpCallback callback) {
  // The location is built by hand from the runtime path, so no key has to be looked up in a
  // catalog.
  auto location = std::make_shared<engine::Location>("RuntimeData", engine::Catalog::RuntimePath() + "/settings.json",
                                                     engine::providers::kJson, engine::ResultType::RuntimeSettings);
  return Track(engine::Catalog::Provide(location, engine::ResultType::RuntimeSettings), refer, std::move(callback));
}

std::optional<std::string> ResManager::AGetRemoteCatalogUrl(const engine::RuntimeSettings* settings) {
  // Only the first catalog location is used; missing settings, an empty list or a null first entry
  // give nullopt.
  if (!settings || settings->catalogLocations.empty() || !settings->catalogLocations.front()) return std::nullopt;
  // Replaced before the id is resolved, and at every occurrence: "catalog_1.hash" becomes
  // "catalog_1.json".
  std::string id = Extend::ReplaceAll(settings->catalogLocations.front()->internalId(), ".hash", ".json");
  return engine::Catalog::ResolveId(id);
}

std::string ResManager::AGetCachedCatalogUrl(const std::string& remoteUrl) {
  const size_t slash = remoteUrl.find_last_of('/');
  // "a/b/catalog.json" gives "catalog.json" under the cache path. A text without a slash is used
  // whole, and one that ends in a slash leaves an empty file name.
  const std::string fileName = slash == std::string::npos ? remoteUrl : remoteUrl.substr(slash + 1);
  return engine::Catalog::ResolveId(engine::Catalog::CachePath() + "/" + fileName);
}

engine::AsyncOp ResManager::CheckCatalog(const std::string& remoteUrl, const Refer& refer, OpCallback callback) {
  // The reverse of the replacement in AGetRemoteCatalogUrl. The hash arrives as the operation's
  // text result; comparing it is left to the caller.
  const std::string hashUrl = Extend::ReplaceAll(remoteUrl, ".json", ".hash");
  auto location = std::make_shared<engine::Location>(hashUrl, hashUrl, engine::providers::kText,
                                                     engine::ResultType::String);
  return Track(engine::Catalog::Provide(location, engine::ResultType::String), refer, std::move(callback));
}

engine::AsyncOp ResManager::UpdateCatalogs(const std::string& catalogPath, const Refer& refer, OpCallback callback) {
  // Cleared before the new catalog loads, so key lookups in between may find nothing. A first
  // GetAssetBundleMap call without text in that gap can leave its map empty for good.
  engine::Catalog::ClearLocators();
  return Track(engine::Catalog::LoadCatalog(catalogPath, true), refer, std::move(callback));
}

CatalogKeys ResManager::CullAndConvertValidKeyList(const engine::LocationMap& locationMap,
                                                   std::vector<engine::LocationPtr>& validLocations) {
  // The output list is rebuilt from nothing on each call, and it must not be read as a pure query:
  // the branch without the custom downloader also clears cache entries.
  validLocations.clear();
  std::set<std::string> seen;
  for (const auto& [key, locations] : locationMap.locations()) {
    try {
      for (const auto& location : locations) {
        const auto options = location ? location->data() : nullptr;
        if (!options) continue;
        const std::string name = Extend::BundleNameOf(location->primaryKey(), options->hash);
        if (!EndsWith(name, ".bundle")) continue;
        // Marked as seen before the checks below, so the first location with a given name decides
        // for it; later ones are not examined even when that one is skipped.
        if (!seen.insert(name).second) continue;
        if (Game::GameDefine::VersionInfo::CustomDownloader) {
          const std::string address = Extend::AssetCatalogEx::TransformFunc(*location);
          // Keeps addresses starting with "http", which covers "https" as well; other addresses
          // are not downloads.
          if (address.rfind("http", 0) != 0) continue;
          if (Downloader::IsUrlCached(address, options->hash, options->crc)) continue;
        } else {
          engine::Provider* provider = engine::Catalog::GetProvider(location->providerId());
          if (!provider || provider->DownloadSize(*location) == 0) continue;
          // Reached only when the provider reports something to download, so a bundle with size 0
          // keeps its cached data.
          engine::BundleCache::Clear(options->bundleName);
        }
        validLocations.push_back(location);
      }
    } catch (const std::exception&) {
      // One broken list of locations does not stop the others.
    }
  }
  // Built after the loop because it takes the finished list. The returned keys hold this one
  // location even when no bundle qualified, so test validLocations, not keys.empty(), for work to
  // do.
  auto updateRes = std::make_shared<engine::Location>("Update Res", engine::Catalog::RuntimePath() + "/settings.json",
                                                      engine::providers::kJson, engine::ResultType::String,
                                                      validLocations);
  CatalogKeys keys;
  keys.locations.push_back(std::move(updateRes));
  return keys;
}

engine::AsyncOp ResManager::GetDownloadSizeAsync(const CatalogKeys& keys, const Refer& refer, OpCallback callback) {
  // Any location in the list switches to the location form, with the texts resolved and appended;
  // otherwise the texts go to the catalog as they are.
  engine::AsyncOp op = keys.locations.empty() ? engine::Catalog::GetDownloadSize(keys.keys)
                                              : engine::Catalog::GetDownloadSize(AllLocations(keys));
  return Track(std::move(op), refer, std::move(callback));
}

engine::AsyncOp ResManager::DownloadDependenciesAsync(const CatalogKeys& keys, const Refer& refer,
                                                      OpCallback callback) {
  engine::AsyncOp op = keys.locations.empty() ? engine::Catalog::DownloadDependencies(keys.keys)
                                              : engine::Catalog::DownloadDependencies(AllLocations(keys));
  return Track(std::move(op), refer, std::move(callback));
}

engine::AsyncOp ResManager::ClearDependencyCacheAsync(const CatalogKeys& keys, const Refer& refer,
                                                      OpCallback callback) {
  engine::AsyncOp op = keys.locations.empty() ? engine::Catalog::ClearDependencyCache(keys.keys)
                                              : engine::Catalog::ClearDependencyCache(AllLocations(keys));
  return Track(std::move(op), refer, std::move(callback));
}

engine::AsyncOp ResManager::ClearDependencyCacheAsync(const std::vector<engine::LocationPtr>& locations) {
  engine::AsyncOp op = engine::Catalog::ClearDependencyCache(locations);
  // No owner is recorded, so the operation releases itself on completion. The returned handle
  // should not be relied on after that.
  op.Completed([](engine::AsyncOp done) { done.Release(); });
  return op;
}

const std::map<std::string, engine::LocationPtr>& ResManager::GetAssetBundleMap(
    const std::optional<std::string>& catalogText) {
  // A catalog text counts only on the first call; afterwards it is ignored.
  if (assetBundleMapBuilt_) return m_assetBundleMap;
  // Marked first: text that is no catalog leaves the map empty for good.
  assetBundleMapBuilt_ = true;
  std::shared_ptr<engine::LocationMap> source;
  if (catalogText && !catalogText->empty()) {
    source = engine::LocationMap::FromCatalogJson(*catalogText);
  } else {
    for (const auto& locator : engine::Catalog::locators()) {
      // The search stops at the first locator that is a location map; later locators do not
      // contribute.
      if ((source = std::dynamic_pointer_cast<engine::LocationMap>(locator))) break;
    }
  }
  if (!source) return m_assetBundleMap;
  for (const auto& [key, locations] : source->locations()) {
    if (!EndsWith(key, ".bundle")) continue;
    for (const auto& location : locations) {
      if (!location) continue;
      const auto options = location->data();
      // Without options the hash is empty and the key stays whole. When several locations lead to
      // one name, the last one visited wins.
      m_assetBundleMap[Extend::BundleNameOf(key, options ? options->hash : std::string())] = location;
    }
  }
  return m_assetBundleMap;
}

// ---------------------------------------------------------------- late requests

std::string ResManager::AtlasKey(const std::string& name) {
  // Tests the start of the name only, case-sensitively: "UI_Main" gives
  // "Assets/Res/SpriteAltas/UI_Main.spriteatlas" and "Town" gives
  // "Assets/Res/Maps/Altas/Town.spriteatlas".
  return engine::Format(name.rfind("UI_", 0) == 0 ? kUiAtlasKey : kMapAtlasKey, name);
}

void ResManager::OnAltasRequested(const std::string& name, AtlasHandBack handBack) {
  engine::Log::Info("Resources Request Load Altas Name :" + name);
  LoadSpriteAltas(name, std::move(handBack));
}

void ResManager::LoadSpriteAltas(const std::string& name, AtlasHandBack handBack) {
  // Asynchronous but not queued, so the load does not wait for the pump. Repeated requests join
  // the same handle, and each adds a share under the manager's own identity.
  AAS_Load<engine::SpriteAtlas>(AtlasKey(name), SelfRefer(), std::move(handBack), CatalogAssetLoadType::LoadAsset,
                                false, false);
}

engine::Object* ResManager::OnSpriteAssetRequest(int /*hashCode*/, const std::string& name) {
  // Synchronous because the result is returned directly. It is null when the load failed, or when
  // an earlier asynchronous load of the key is still running.
  return AAS_Load<engine::Object>(engine::Format(kEmojiKey, name), SelfRefer(), {}, CatalogAssetLoadType::LoadAsset,
                                  true, false)
      ->Typed();
}

engine::Material* ResManager::OnTextMaterialRequest(engine::Object* text, const std::string& name) {
  if (!engine::Application::IsPlaying()) return nullptr;
  // The lookup goes first, and a material it supplies is returned without being recorded here; a
  // null answer falls through to the font-material key.
  if (multiFontLookup && text) {
    if (engine::Material* material = multiFontLookup(text, name)) return material;
  }
  return AAS_Load<engine::Material>(engine::Format(kFontMaterialKey, name), SelfRefer(), {},
                                    CatalogAssetLoadType::LoadAsset, true, false)
      ->Typed();
}

}  // namespace Common::Utils
