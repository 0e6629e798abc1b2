#pragma once
// The one facade through which host and scripts load and free catalog content. Every load is recorded
// under an owner; all owners of a key share the key's one load handle; freeing an owner frees its
// share. It also answers the engine's late requests for atlases, sprite sets and font materials,
// carries the catalog steps of the update flow, and keeps the map of packaged bundles.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/catalog.h"
#include "engine/assets/locator.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/text_hash.h"
#include "host/common/singleton.h"
#include "host/res/catalog_asset_info.h"
#include "host/res/refer.h"

namespace engine {
class Material;
class SpriteAtlas;
}  // namespace engine

namespace Common::Utils {

// A list of keys for the catalog system: texts (asset keys) and resource locations.
struct CatalogKeys {
  std::vector<std::string> keys;
  std::vector<engine::LocationPtr> locations;
  bool empty() const { return keys.empty() && locations.empty(); }
};

class ResManager : public Common::Template::Singleton<ResManager>,
                   public std::enable_shared_from_this<ResManager> {
 public:
  using InfoPtr = std::shared_ptr<CatalogAssetInfoI>;
  using OpCallback = std::function<void(engine::AsyncOp)>;

  static constexpr int kMaxStartsPerUpdate = 100;
  static constexpr const char* kUiAtlasKey = "Assets/Res/SpriteAltas/{0}.spriteatlas";
  static constexpr const char* kMapAtlasKey = "Assets/Res/Maps/Altas/{0}.spriteatlas";
  static constexpr const char* kEmojiKey = "Assets/Res/Fonts/Emoji/{0}.asset";
  static constexpr const char* kFontMaterialKey = "Assets/Res/Fonts/{0}.mat";

  bool Sync = true;
  // Most owners here are load handles with their one operation: the first is held inline.
  using OpList = engine::SmallList<engine::AsyncOp, 1>;
  std::unordered_map<Refer, OpList, ReferHash> m_dictObjectAssets;
  std::vector<engine::AsyncOp> m_listGlobalAssets;
  std::map<std::string, uint32_t> m_assetBundleCrcMap;
  std::unordered_map<Refer, std::vector<InfoPtr>, ReferHash> m_dictReferAssetInfo;
  // Keys are views of each handle's own key (Key()), which lives as long as the entry holds the handle.
  std::unordered_map<std::string_view, InfoPtr, engine::TextHasher> m_dictCatalogAssetInfo;
  std::deque<InfoPtr> WaitPool;

  ResManager() = default;
  ~ResManager() override;
  void Init() override;

  // ---- load and free
  template <typename T>
  std::shared_ptr<CatalogAssetInfo<T>> AAS_Load(const std::string& key, const Refer& refer,
                                                typename CatalogAssetInfo<T>::Callback callback,
                                                CatalogAssetLoadType loadType, bool synchronous = false,
                                                bool queued = true);
  using ObjectCallback = std::function<void(engine::Object*)>;
  engine::AsyncOp LuaAPI_Load(const std::string& key, const Refer& refer, ObjectCallback callback,
                              bool synchronous = false, bool queued = true);
  engine::AsyncOp LuaAPI_LoadInstantiateObject(const std::string& key, const Refer& refer, ObjectCallback callback,
                                               bool synchronous = false, bool queued = true);
  engine::AsyncOp AAS_LoadSceneAsync(const std::string& key, int loadMode = 0, bool activateOnLoad = true,
                                     int priority = 100);
  engine::AsyncOp UnloadSceneAsync(engine::AsyncOp scene, bool autoReleaseHandle = true);
  void AUnload(const Refer& refer);
  void AUnloadAll();
  void AUnloadUnused();
  void Release(const engine::AsyncOp& handle);
  void CreateReference(const engine::AsyncOp& handle, const Refer& refer);
  void CreateReference(const InfoPtr& info, const Refer& refer);
  std::optional<std::vector<InfoPtr>> RemoveReference(const Refer& refer);
  // Throws std::invalid_argument when the owner already has an entry.
  void SetReference(const std::optional<std::vector<InfoPtr>>& infos, const Refer& refer);
  void OnUpdate();
  void Reset();

  // ---- catalog and update
  engine::AsyncOp AutoUpdateInitializeAsync(const Refer& refer, OpCallback callback);
  engine::AsyncOp ALoadRuntimeData(const Refer& refer, OpCallback callback = {});
  static std::optional<std::string> AGetRemoteCatalogUrl(const engine::RuntimeSettings* settings);
  static std::string AGetCachedCatalogUrl(const std::string& remoteUrl);
  engine::AsyncOp CheckCatalog(const std::string& remoteUrl, const Refer& refer, OpCallback callback = {});
  engine::AsyncOp UpdateCatalogs(const std::string& catalogPath, const Refer& refer, OpCallback callback = {});
  CatalogKeys CullAndConvertValidKeyList(const engine::LocationMap& locationMap,
                                         std::vector<engine::LocationPtr>& validLocations);
  engine::AsyncOp GetDownloadSizeAsync(const CatalogKeys& keys, const Refer& refer, OpCallback callback = {});
  engine::AsyncOp DownloadDependenciesAsync(const CatalogKeys& keys, const Refer& refer, OpCallback callback = {});
  engine::AsyncOp ClearDependencyCacheAsync(const CatalogKeys& keys, const Refer& refer, OpCallback callback);
  engine::AsyncOp ClearDependencyCacheAsync(const std::vector<engine::LocationPtr>& locations);
  // Built once: later calls return the same map whatever they pass. Throws for text that is no catalog.
  const std::map<std::string, engine::LocationPtr>& GetAssetBundleMap(const std::optional<std::string>& catalogText = {});
  const std::map<std::string, engine::LocationPtr>& AssetBundleMap() { return GetAssetBundleMap(); }

  // ---- late requests
  using AtlasHandBack = std::function<void(engine::SpriteAtlas*)>;
  void OnAltasRequested(const std::string& name, AtlasHandBack handBack);
  void LoadSpriteAltas(const std::string& name, AtlasHandBack handBack);
  engine::Object* OnSpriteAssetRequest(int hashCode, const std::string& name);
  engine::Material* OnTextMaterialRequest(engine::Object* text, const std::string& name);
  // Where the localized text component offers its own font materials (null: every font material
  // comes from the font-material key).
  using MultiFontLookup = std::function<engine::Material*(engine::Object* text, const std::string& name)>;
  MultiFontLookup multiFontLookup;

  // The sprite atlas key of an atlas name.
  static std::string AtlasKey(const std::string& name);

 private:
  void PushCatalogAssetInfo(const InfoPtr& info, bool queued);
  // The manager as owner of its own late-request loads (not kept alive by its own maps).
  Refer SelfRefer() const { return Refer(dynamic_cast<const void*>(this), nullptr); }
  // Registers the handle under the owner and subscribes the callback.
  engine::AsyncOp Track(engine::AsyncOp handle, const Refer& refer, OpCallback callback);
  template <typename T>
  engine::AsyncOp LoadAs(const std::string& key, const Refer& refer, ObjectCallback callback,
                         CatalogAssetLoadType loadType, bool synchronous, bool queued);
  engine::AsyncOp LoadByKeyEnding(const std::string& key, const Refer& refer, ObjectCallback callback,
                                  CatalogAssetLoadType loadType, bool synchronous, bool queued);

  std::map<std::string, engine::LocationPtr> m_assetBundleMap;
  bool assetBundleMapBuilt_ = false;
  std::vector<int> lateRequestHooks_;
};

template <typename T>
std::shared_ptr<CatalogAssetInfo<T>> ResManager::AAS_Load(const std::string& key, const Refer& refer,
                                                          typename CatalogAssetInfo<T>::Callback callback,
                                                          CatalogAssetLoadType loadType, bool synchronous,
                                                          bool queued) {
  engine::Log::InfoFormat("Lua Resources Sync Load Asset Path :{0}", key);
  std::shared_ptr<CatalogAssetInfo<T>> info;
  if (auto it = m_dictCatalogAssetInfo.find(key); it != m_dictCatalogAssetInfo.end()) {
    info = std::dynamic_pointer_cast<CatalogAssetInfo<T>>(it->second);
    if (!info) {
      throw std::invalid_argument(engine::Format("The key {0} is loaded as another asset type; load it as that type.", key));
    }
    if (callback) info->CallBacks.push_back(std::move(callback));
  } else {
    info = std::make_shared<CatalogAssetInfo<T>>(key, std::move(callback), loadType, synchronous);
    m_dictCatalogAssetInfo.emplace(info->Key(), info);
  }
  CreateReference(InfoPtr(info), refer);
  if (info->IsDone()) info->ExecuteCallback();
  else PushCatalogAssetInfo(info, queued);
  return info;
}

}  // namespace Common::Utils
