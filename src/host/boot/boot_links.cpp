#include "host/boot/boot_links.h"

#include "host/boot/game_entry.h"
#include "host/boot/game_launcher.h"
#include "host/boot/game_scheduler.h"
#include "host/platform/device_util.h"
#include "host/platform/sdk_manager.h"
#include "host/script/lua_manager.h"

namespace Game {

void ConnectBootLinks() {
  auto& entry = GameEntry::links();
  entry.createLauncher = [] { return GameLauncher::Instance() != nullptr; };
  // The splash's real-name gate ends in the SDK start-up, which hands over to the entry's next step.
  if (!entry.splashGameAuth) {
    entry.splashGameAuth = [] { SDK::SDKManager::Instance()->InitVanu(&GameEntry::StartNextStep); };
  }
  entry.initSdk = [] { SDK::SDKManager::Instance()->InitSDK(); };
  entry.checkUpdate = [] { GameLauncher::Instance()->CheckUpdate(); };

  auto& scheduler = GameScheduler::links();
  scheduler.deviceInit = [] { Plat::DeviceUtil::Init(); };
  scheduler.sdkPause = [](bool paused) { SDK::SDKManager::Instance()->OnApplicationPause(paused); };

  auto& script = Common::Utils::LuaManager::links();
  if (!script.track) {
    script.track = [](const std::string& event, const std::string& properties) {
      SDK::SDKManager::Instance()->Track(event, properties);
    };
  }
}

}  // namespace Game
