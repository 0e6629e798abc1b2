#pragma once
// The host's fixed settings (servers, gateways, cache paths, languages, the UI canvas) and the
// version file accessors.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Common::Utils {
class LuaDataTable;
}
namespace engine {
class SceneObject;
}

namespace Game {

class GameDefine {
 public:
  static const std::vector<std::string>& arrDevCDN();
  static const std::vector<std::string>& arrPubCDN();
  static const std::string& GATEWAY_URL_DEV();
  static const std::string& GATEWAY_URL_REL();
  static const std::string& ASSETS_CDN_URL();
  static void SetASSETS_CDN_URL(std::string url);
  static const std::string& ASSET_CACHED_PATH();
  static const std::string& ASSET_VERSION_INFO();
  static const std::string& ASSET_LUA_MAP_FILES();
  static const std::vector<std::pair<std::string, std::string>>& LANGUAGE_AERA_FULL_NAME();

  static constexpr const char* ASSETS_BUNDLE_MANAGER_ROOT_NAME = "AssetBundles";
  static constexpr const char* ASSET_UI_CANVAS = "Assets/Resources/Prefabs/UICanvas.json";
  static constexpr const char* ASSET_CATALOG_INFO = "aa/catalog.json";
  static constexpr const char* ASSET_CATALOG_HASH = "aa/catalog.hash";
  static constexpr const char* ASSET_VERSION_INFO_LOCAL = "aa/version.txt";
  static constexpr const char* ASSET_LUA_MAP_FILES_BUILD = "Assets/Configs/LuaMapFile.txt";
  static constexpr const char* ASSET_CODE_RELEASE = "Assets/Res/Text/Default/Lang.txt";
  // Name of the catalog system's cache folder below the persistent data folder.
  static constexpr const char* CATALOG_CACHE_FOLDER = "CatalogCache";

  // The update-check URLs: development ones when the debug switch is on.
  static const std::vector<std::string>& CDN();
  static std::string SimpleLanguage();
  static std::string FullLanguage();
  // The UI canvas; made from the built-in template "Prefabs/UICanvas" when the scene has none.
  static engine::SceneObject* UICanvas();

  // Rebuilds the static table from the current settings and folders (a new run in the same process).
  static void Reset();

  class VersionInfo {
   public:
    static const std::string& SrcStr();
    static std::shared_ptr<Common::Utils::LuaDataTable> Data();
    static std::shared_ptr<Common::Utils::LuaDataTable> ServerData();
    static std::string LocalAppVer();
    static std::string LocalAppSubVer();
    static std::string ServerAppVer();
    static std::string ServerAppSubVer();
    static std::string ResVer();
    static constexpr bool CustomDownloader = true;
    static std::optional<std::string> Platform();
    static int ForceUpdate();
    static std::optional<std::string> Date();
    static bool EnableUpdate();
    static std::string FrameRate();
    static bool IsCheat();
    static std::optional<std::string> DebugIP();
    static int VerInt(std::string_view ver);
    static int LocalAppVerInt();
    static int ServerAppVerInt();
    // Forgets what was read, so the files are read again.
    static void Reset();
  };
};

}  // namespace Game
