#include "host/common/game_define.h"

#include <charconv>
#include <cstdint>

#include "engine/assets/package.h"
#include "engine/assets/template.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "host/common/build_settings.h"
#include "host/common/file_helper.h"
#include "host/common/lua_data_table.h"

namespace Game {
namespace {

struct DefineTable {
  bool built = false;
  std::vector<std::string> devCdn, pubCdn;
  std::string gatewayDev, gatewayRel, cdnUrl, cachedPath, versionInfo, luaMapFiles;
  std::vector<std::pair<std::string, std::string>> languages;
  engine::Ref<engine::SceneObject> canvas;
};

DefineTable& Table() {
  static DefineTable t;
  if (!t.built) {
    const BuildSettings& s = BuildSettings::Current();
    t.devCdn = {"http://" + s.devCheckHost + ":8090/check_update"};
    t.pubCdn = {"http://" + s.pubCheckHost + ":8080/releases"};
    t.gatewayDev = "http://" + s.devGatewayHost + ":8000/LanternHillStudio/";
    t.gatewayRel = "https://" + s.relGatewayHost + "/KPW/";
    t.cdnUrl.clear();
    const std::string& data = engine::Application::DataFolder();
    t.cachedPath = data + "/" + GameDefine::CATALOG_CACHE_FOLDER;
    t.versionInfo = data + "/version.txt";
    t.luaMapFiles = data + "/LuaMapFile.txt";
    t.languages = {{"cn", "ChineseSimplified"}, {"tc", "ChineseTraditional"}};
    t.built = true;
  }
  return t;
}

struct VersionState {
  std::string srcStr;
  std::shared_ptr<Common::Utils::LuaDataTable> data, serverData;
  // A file that was there but did not read or parse is not tried (and logged) again in this run.
  bool dataFailed = false, serverFailed = false;
};

VersionState& Versions() {
  static VersionState v;
  return v;
}

std::optional<std::string> Field(const std::shared_ptr<Common::Utils::LuaDataTable>& t, std::string_view key) {
  if (!t) return std::nullopt;
  return t->GetField(key);
}

std::string FieldOr(const std::shared_ptr<Common::Utils::LuaDataTable>& t, std::string_view key, const char* fallback) {
  auto v = Field(t, key);
  return v ? *v : std::string(fallback);
}

std::shared_ptr<Common::Utils::LuaDataTable> Parse(const std::string& text, const char* what) {
  try {
    return Common::Utils::LuaDataTable::ParseFromStringEx(text);
  } catch (const std::exception& e) {
    engine::Log::ErrorFormat("{0} is not a readable table text: {1}", what, e.what());
    return nullptr;
  }
}

}  // namespace

const std::vector<std::string>& GameDefine::arrDevCDN() { return Table().devCdn; }
const std::vector<std::string>& GameDefine::arrPubCDN() { return Table().pubCdn; }
const std::string& GameDefine::GATEWAY_URL_DEV() { return Table().gatewayDev; }
const std::string& GameDefine::GATEWAY_URL_REL() { return Table().gatewayRel; }
const std::string& GameDefine::ASSETS_CDN_URL() { return Table().cdnUrl; }
void GameDefine::SetASSETS_CDN_URL(std::string url) { Table().cdnUrl = std::move(url); }
const std::string& GameDefine::ASSET_CACHED_PATH() { return Table().cachedPath; }
const std::string& GameDefine::ASSET_VERSION_INFO() { return Table().versionInfo; }
const std::string& GameDefine::ASSET_LUA_MAP_FILES() { return Table().luaMapFiles; }
const std::vector<std::pair<std::string, std::string>>& GameDefine::LANGUAGE_AERA_FULL_NAME() { return Table().languages; }

const std::vector<std::string>& GameDefine::CDN() { return VersionInfo::IsCheat() ? arrDevCDN() : arrPubCDN(); }

std::string GameDefine::SimpleLanguage() {
  const std::string& system = engine::Device::systemLanguage();
  for (const auto& [code, full] : LANGUAGE_AERA_FULL_NAME())
    if (full.find(system) != std::string::npos) return code;
  return "tc";
}

std::string GameDefine::FullLanguage() {
  const std::string& system = engine::Device::systemLanguage();
  for (const auto& [code, full] : LANGUAGE_AERA_FULL_NAME())
    if (full.find(system) != std::string::npos) return full;
  return "ChineseTraditional";
}

engine::SceneObject* GameDefine::UICanvas() {
  DefineTable& t = Table();
  if (t.canvas) return t.canvas.get();
  if (engine::SceneObject* found = engine::SceneObject::Find("UICanvas")) {
    t.canvas = found;
    return found;
  }
  std::string error;
  auto tpl = engine::Resources::LoadTemplate("Prefabs/UICanvas", error);
  if (!tpl) {
    engine::Log::Error("UICanvas: " + error);
    return nullptr;
  }
  engine::SceneObject* canvas = engine::Template::Instantiate(*tpl, nullptr, error);
  if (!canvas) {
    engine::Log::Error("UICanvas: " + error);
    return nullptr;
  }
  canvas->SetName("UICanvas");
  canvas->transform()->SetParent(nullptr, false);
  canvas->transform()->SetLocalPosition(engine::Vector3::zero);
  canvas->transform()->SetLocalScale(engine::Vector3::one);
  canvas->transform()->SetLocalRotation(engine::Quaternion::identity);
  engine::World::Current().DontDestroyOnLoad(canvas);
  t.canvas = canvas;
  return canvas;
}

void GameDefine::Reset() {
  Table().built = false;
  Table().canvas = nullptr;
  VersionInfo::Reset();
}

const std::string& GameDefine::VersionInfo::SrcStr() { return Versions().srcStr; }

std::shared_ptr<Common::Utils::LuaDataTable> GameDefine::VersionInfo::Data() {
  VersionState& v = Versions();
  if (v.data || v.dataFailed) return v.data;
  if (engine::Package::Has(ASSET_VERSION_INFO_LOCAL)) {
    v.srcStr = engine::Package::ReadAll(ASSET_VERSION_INFO_LOCAL).value_or("");
  } else {
    const std::string runtimeCopy = engine::Application::PackageFolder() + "/aa/version.txt";
    if (Common::Utils::FileHelper::FileExists(runtimeCopy))
      v.srcStr = Common::Utils::FileHelper::SafeReadAllText(runtimeCopy).value_or("");
  }
  if (v.srcStr.empty()) return v.data;
  v.data = Parse(v.srcStr, "aa/version.txt");
  v.dataFailed = !v.data;
  return v.data;
}

std::shared_ptr<Common::Utils::LuaDataTable> GameDefine::VersionInfo::ServerData() {
  VersionState& v = Versions();
  if (v.serverData || v.serverFailed) return v.serverData;
  const std::string file = ASSET_CACHED_PATH() + "/version.txt";
  auto text = Common::Utils::FileHelper::SafeReadAllText(file);
  if (!text || text->empty()) {
    // Missing or empty: the update flow may write it later. There but unreadable: logged once.
    v.serverFailed = !text && Common::Utils::FileHelper::FileExists(file);
    return nullptr;
  }
  v.serverData = Parse(*text, "the cached server version file");
  v.serverFailed = !v.serverData;
  return v.serverData;
}

std::string GameDefine::VersionInfo::LocalAppVer() { return FieldOr(Data(), "app_ver", "1.0.0"); }
std::string GameDefine::VersionInfo::LocalAppSubVer() { return FieldOr(Data(), "asv", "0"); }
std::string GameDefine::VersionInfo::ServerAppVer() { return FieldOr(ServerData(), "app_ver", "1.0.0"); }
std::string GameDefine::VersionInfo::ServerAppSubVer() { return FieldOr(ServerData(), "asv", "0"); }

std::string GameDefine::VersionInfo::ResVer() {
  if (auto v = Field(ServerData(), "res_ver")) return *v;
  return FieldOr(Data(), "res_ver", "null");
}

std::optional<std::string> GameDefine::VersionInfo::Platform() { return Field(Data(), "platform"); }

int GameDefine::VersionInfo::ForceUpdate() {
  std::string text = FieldOr(Data(), "hotupdate_type", "0");
  int value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size()) {
    // The packaged file should hold a whole number; anything else does not force an update.
    engine::Log::ErrorFormat("version file: hotupdate_type \"{0}\" is not a whole number; taken as 0", text);
    return 0;
  }
  return value;
}

std::optional<std::string> GameDefine::VersionInfo::Date() {
  if (auto v = Field(ServerData(), "date")) return v;
  return Field(Data(), "date");
}

bool GameDefine::VersionInfo::EnableUpdate() { return FieldOr(Data(), "enable_hotupdate", "false") == "true"; }
std::string GameDefine::VersionInfo::FrameRate() { return FieldOr(Data(), "frame_rate", "60"); }
bool GameDefine::VersionInfo::IsCheat() { return FieldOr(Data(), "lynx", "dune") == "qix"; }
std::optional<std::string> GameDefine::VersionInfo::DebugIP() { return Field(Data(), "debug"); }

int GameDefine::VersionInfo::VerInt(std::string_view ver) {
  // Runs of digits weigh 10^6, 10^4, 10^2, then 1 for every further run; the sum wraps as 32 bits.
  uint32_t sum = 0;
  uint32_t weight = 1000000;
  size_t i = 0;
  while (i < ver.size()) {
    if (ver[i] < '0' || ver[i] > '9') {
      ++i;
      continue;
    }
    uint32_t run = 0;
    while (i < ver.size() && ver[i] >= '0' && ver[i] <= '9') {
      run = run * 10u + static_cast<uint32_t>(ver[i] - '0');
      ++i;
    }
    sum += run * weight;
    if (weight >= 100) weight /= 100;
  }
  return static_cast<int32_t>(sum);
}

int GameDefine::VersionInfo::LocalAppVerInt() { return VerInt(LocalAppVer()); }
int GameDefine::VersionInfo::ServerAppVerInt() { return VerInt(ServerAppVer()); }

void GameDefine::VersionInfo::Reset() { Versions() = VersionState(); }

}  // namespace Game
