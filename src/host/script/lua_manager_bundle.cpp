// How the script bundle reaches the manager: through the resource manager, as a text asset owned by the
// manager, unless a stand-in is installed in links() (a script folder, a test).
#include "engine/assets/asset.h"
#include "host/res/res_manager.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {

void LuaManager::LoadBundle(const std::string& key, std::function<void(std::optional<std::string>)> done) {
  if (links().loadBundle) {
    links().loadBundle(key, this, std::move(done));
    return;
  }
  ResManager::Instance()->AAS_Load<engine::TextAsset>(
      key, Refer(this),
      [done = std::move(done)](engine::TextAsset* asset) {
        done(asset ? std::optional<std::string>(asset->bytes()) : std::nullopt);
      },
      CatalogAssetLoadType::LoadAsset, false, true);
}

void LuaManager::ReleaseBundle() {
  if (links().unloadOwner) links().unloadOwner(this);
  else ResManager::Instance()->AUnload(Refer(this));
}

}  // namespace Common::Utils
