// Script registration of the ground floor: game definitions, the version file, the coroutine
// controller and the scheduler.
#include <memory>
#include <optional>
#include <vector>

#include "engine/lua/bind.h"
#include "host/common/coroutine_controller.h"
#include "host/common/game_define.h"
#include "host/common/game_scheduler.h"
#include "host/common/lua_data_table.h"

namespace Game {
namespace {

using VI = GameDefine::VersionInfo;
// This wrapper and the six below turn a GameDefine constant into a function, because
// staticProperty is given getter functions. They hand out the pointer itself, so the text behind
// it must stay alive as long as the program may read it.
const char* AssetsBundleRoot() { return GameDefine::ASSETS_BUNDLE_MANAGER_ROOT_NAME; }
const char* AssetUiCanvas() { return GameDefine::ASSET_UI_CANVAS; }
const char* AssetCatalogInfo() { return GameDefine::ASSET_CATALOG_INFO; }
const char* AssetCatalogHash() { return GameDefine::ASSET_CATALOG_HASH; }
const char* AssetVersionLocal() { return GameDefine::ASSET_VERSION_INFO_LOCAL; }
const char* AssetLuaMapBuild() { return GameDefine::ASSET_LUA_MAP_FILES_BUILD; }
const char* AssetCodeRelease() { return GameDefine::ASSET_CODE_RELEASE; }
// The language table as scripts see it: looked up by code (t.cn, t["tc"]) and walked in its own order,
// "cn" first, through Keys() and Values(), which a plain Lua table would not keep.
struct LanguageTable {
  // Pairs of code and full name. The vector is what keeps the order, and nothing here prevents
  // duplicate codes.
  std::vector<std::pair<std::string, std::string>> items;
};
// Each read of LANGUAGE_AERA_FULL_NAME builds a new table with its own copy of the list. Two reads
// give equal but distinct objects, so a script that walks the languages often does better to keep
// the one it got.
std::shared_ptr<LanguageTable> Languages() {
  return std::make_shared<LanguageTable>(LanguageTable{GameDefine::LANGUAGE_AERA_FULL_NAME()});
}
// Scans from the front and compares exactly, case included, so the first of two equal codes wins.
// An unknown code gives no value rather than an empty string, which keeps it distinct from a
// language whose name is empty.
std::optional<std::string> LanguageGet(LanguageTable& t, std::string code) {
  for (const auto& [k, v] : t.items)
    if (k == code) return v;
  return std::nullopt;
}
int LanguageCount(LanguageTable& t) { return static_cast<int>(t.items.size()); }
// Walks the items in stored order, as LanguageValues does, so the key and the value at the same
// position belong together. Both lists are copies, and changing them leaves the table as it is.
std::vector<std::string> LanguageKeys(LanguageTable& t) {
  std::vector<std::string> keys;
  for (const auto& e : t.items) keys.push_back(e.first);
  return keys;
}
std::vector<std::string> LanguageValues(LanguageTable& t) {
  std::vector<std::string> values;
  for (const auto& e : t.items) values.push_back(e.second);
  return values;
}
// CustomDownloader is a plain value in VersionInfo, unlike the members registered directly as
// getters below, so it needs a function around it.
bool CustomDownloader() { return VI::CustomDownloader; }

// Gives the registration a plain function with the exact return type, in place of the Instance
// member of the singleton class. The pointer is borrowed: the caller must not delete it.
Common::Utils::CoroutineController* ControllerInstance() { return Common::Utils::CoroutineController::Instance(); }
GameScheduler* SchedulerInstance() { return GameScheduler::Instance(); }
// Lets a script ask about the scheduler through IsNull, without going through Instance.
bool SchedulerIsNull() { return GameScheduler::IsNull(); }

}  // namespace

// Binds the script names to the C++ functions and fields. The quoted names are what scripts use,
// so changing one breaks scripts without any compile error, while renaming a C++ member is
// harmless as long as its string stays. ASSETS_CDN_URL is the only property given a setter as well
// as a getter. The VerInt functions are methods, which scripts call, unlike the properties around
// them, which they read.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<LanguageTable>("Game.GameDefine.LanguageTable")
      .property<&LanguageCount>("Count")
      .method<&LanguageKeys>("Keys")
      .method<&LanguageValues>("Values")
      .indexer<&LanguageGet>();
  ClassBuilder<Common::Utils::CoroutineController>("Common.Utils.CoroutineController")
      .base<engine::Behaviour>()
      .staticProperty<&ControllerInstance>("Instance");

  ClassBuilder<GameScheduler>("Game.GameScheduler")
      .base<engine::Behaviour>()
      .field<&GameScheduler::Initialize>("Initialize")
      .method<&GameScheduler::Reset>("Reset")
      .staticProperty<&SchedulerInstance>("Instance")
      .staticProperty<&SchedulerIsNull>("IsNull");

  ClassBuilder<GameDefine>("Game.GameDefine")
      .staticProperty<&GameDefine::arrDevCDN>("arrDevCDN")
      .staticProperty<&GameDefine::arrPubCDN>("arrPubCDN")
      .staticProperty<&GameDefine::GATEWAY_URL_DEV>("GATEWAY_URL_DEV")
      .staticProperty<&GameDefine::GATEWAY_URL_REL>("GATEWAY_URL_REL")
      .staticProperty<&GameDefine::ASSETS_CDN_URL, &GameDefine::SetASSETS_CDN_URL>("ASSETS_CDN_URL")
      .staticProperty<&GameDefine::ASSET_CACHED_PATH>("ASSET_CACHED_PATH")
      .staticProperty<&GameDefine::ASSET_VERSION_INFO>("ASSET_VERSION_INFO")
      .staticProperty<&GameDefine::ASSET_LUA_MAP_FILES>("ASSET_LUA_MAP_FILES")
      .staticProperty<&Languages>("LANGUAGE_AERA_FULL_NAME")
      .staticProperty<&AssetsBundleRoot>("ASSETS_BUNDLE_MANAGER_ROOT_NAME")
      .staticProperty<&AssetUiCanvas>("ASSET_UI_CANVAS")
      .staticProperty<&AssetCatalogInfo>("ASSET_CATALOG_INFO")
      .staticProperty<&AssetCatalogHash>("ASSET_CATALOG_HASH")
      .staticProperty<&AssetVersionLocal>("ASSET_VERSION_INFO_LOCAL")
      .staticProperty<&AssetLuaMapBuild>("ASSET_LUA_MAP_FILES_BUILD")
      .staticProperty<&AssetCodeRelease>("ASSET_CODE_RELEASE")
      .staticProperty<&GameDefine::CDN>("CDN")
      .staticProperty<&GameDefine::SimpleLanguage>("SimpleLanguage")
      .staticProperty<&GameDefine::FullLanguage>("FullLanguage")
      .staticProperty<&GameDefine::UICanvas>("UICanvas");

  ClassBuilder<VI>("Game.GameDefine.VersionInfo")
      .staticProperty<&VI::SrcStr>("SrcStr")
      .staticProperty<&VI::Data>("Data")
      .staticProperty<&VI::ServerData>("ServerData")
      .staticProperty<&VI::LocalAppVer>("LocalAppVer")
      .staticProperty<&VI::LocalAppSubVer>("LocalAppSubVer")
      .staticProperty<&VI::ServerAppVer>("ServerAppVer")
      .staticProperty<&VI::ServerAppSubVer>("ServerAppSubVer")
      .staticProperty<&VI::ResVer>("ResVer")
      .staticProperty<&CustomDownloader>("CustomDownloader")
      .staticProperty<&VI::Platform>("Platform")
      .staticProperty<&VI::ForceUpdate>("ForceUpdate")
      .staticProperty<&VI::Date>("Date")
      .staticProperty<&VI::EnableUpdate>("EnableUpdate")
      .staticProperty<&VI::FrameRate>("FrameRate")
      .staticProperty<&VI::IsCheat>("IsCheat")
      .staticProperty<&VI::DebugIP>("DebugIP")
      .staticMethod<&VI::VerInt>("VerInt")
      .staticMethod<&VI::LocalAppVerInt>("LocalAppVerInt")
      .staticMethod<&VI::ServerAppVerInt>("ServerAppVerInt");
}

}  // namespace Game
