#include "host/boot/boot_links.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "host/boot/game_auth_view.h"
#include "host/boot/game_entry.h"
#include "host/boot/game_launcher.h"
#include "host/boot/update_view.h"
#include "host/common/game_scheduler.h"
#include "host/net/download_item.h"
#include "host/platform/device_util.h"
#include "host/platform/sdk_manager.h"
#include "host/res/res_manager.h"
#include "host/script/lua_manager.h"
#include "host/widgets/dialogue_statements.h"
#include "host/boot/localization_manager.h"

namespace Game {

void ConnectBootLinks() {
  auto& entry = GameEntry::links();
  entry.createLauncher = [] { return GameLauncher::Instance() != nullptr; };
  // The entry's second step hides the splash's start button and bar; the splash itself hands over to
  // the real-name gate and the SDK start-up once the logo has ended.
  entry.splashGameAuth = [] {
    if (auto& view = GameLauncher::Instance()->updater) view->GameAuth();
  };
  entry.initSdk = [] { SDK::SDKManager::Instance()->InitSDK(); };
  // The update flow is the launcher's: a splash a script built on its own has none to continue.
  entry.checkUpdate = [] {
    if (!GameLauncher::IsNull()) GameLauncher::Instance()->CheckUpdate();
  };

  auto& scheduler = GameScheduler::links();
  scheduler.deviceInit = [] { Plat::DeviceUtil::Init(); };
  scheduler.sdkPause = [](bool paused) { SDK::SDKManager::Instance()->OnApplicationPause(paused); };
  // The resource manager connects its frame pump and reset when it is created.
  Common::Utils::ResManager::Instance();

  auto& script = Common::Utils::LuaManager::links();
  // A stand-in a test installed before stays.
  if (!script.track) {
    script.track = [](const std::string& event, const std::string& properties) {
      SDK::SDKManager::Instance()->Track(event, properties);
    };
  }
  // The slots that live as long as an object are filled by that object when it is made: the resource
  // manager's frame pump and reset, the splash view's progress bar, the launcher's start button and its
  // retry prompt.
  auto& splash = UpdateView::links();
  splash.afterLogo = [] { GameAuthView::Execute(); };

  // Dialogue statements localise their text keys through the localised texts.
  Common::UI::DialogueLocalization::links().localize = [](const std::string& textID) {
    return LocalizationManager::Instance()->GetValue(textID);
  };

  auto& launcher = GameLauncher::links();
  if (!launcher.quit) launcher.quit = [] { engine::Application::Quit(); };
}

std::vector<std::string> MissingBootLinks() {
  std::vector<std::string> missing;
  auto need = [&](bool present, const char* what) {
    if (present) return;
    missing.push_back(what);
    engine::Log::ErrorFormat("boot: the hand-off {0} is not connected", what);
  };
  const auto& entry = GameEntry::links();
  need(bool(entry.createLauncher), "GameEntry.createLauncher");
  need(bool(entry.splashGameAuth), "GameEntry.splashGameAuth");
  need(bool(entry.initSdk), "GameEntry.initSdk");
  need(bool(entry.checkUpdate), "GameEntry.checkUpdate");
  const auto& scheduler = GameScheduler::links();
  need(bool(scheduler.deviceInit), "GameScheduler.deviceInit");
  need(bool(scheduler.resourcesUpdate), "GameScheduler.resourcesUpdate");
  need(bool(scheduler.resourcesReset), "GameScheduler.resourcesReset");
  need(bool(scheduler.sdkPause), "GameScheduler.sdkPause");
  need(bool(Common::Utils::LuaManager::links().track), "LuaManager.track");
  need(bool(UpdateView::links().afterLogo), "UpdateView.afterLogo");
  need(bool(GameLauncher::links().quit), "GameLauncher.quit");
  // Filled by the launcher when it builds the splash.
  if (!GameLauncher::IsNull()) {
    need(GameLauncher::Instance()->updater != nullptr, "GameLauncher.updater");
    need(bool(UpdateView::links().startLoadGame), "UpdateView.startLoadGame");
    need(bool(Common::Utils::LuaManager::links().splashProgress), "LuaManager.splashProgress");
    need(bool(Common::Utils::DownloadItem::links().retryPrompt), "DownloadItem.retryPrompt");
  }
  return missing;
}

}  // namespace Game
