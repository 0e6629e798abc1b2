/*
 * Passes start-up, events, properties and ad calls on to ShuShu or DeviceUtil, with the service
 * kind choosing the receiver.
 */
#include "host/platform/sdk_manager.h"

#include "host/platform/device_util.h"
#include "host/platform/shu_shu.h"

namespace Game::SDK {

using Game::Plat::DeviceUtil;

// ShuShu starts first because events sent without an analytics client are dropped; the action runs
// before "entry" goes out, so properties it sets are already in place.
void SDKManager::InitVanu(std::function<void()> action) {
  ShuShu::Init();
  if (action) action();
  ShuShu::SendEvent("entry", std::nullopt);
}

void SDKManager::Track(const std::string& eventName, const std::optional<std::string>& args) {
  ShuShu::SendEvent(eventName, args);
}

void SDKManager::Track(SDK emu, const std::string& eventName, const std::optional<std::string>& args) {
  TrackEvent(static_cast<int>(emu), eventName, args);
}

// Kinds without a case, such as 1 or 4, are ignored. For kind 7 the event name selects the
// property set: "shu_user" ends in UserSet.
void SDKManager::TrackEvent(int trackType, const std::string& eventName, const std::optional<std::string>& args) {
  switch (static_cast<SDK>(trackType)) {
    case SDK::SHUSHU: ShuShu::SendEvent(eventName, args); break;
    case SDK::Appsflyer: DeviceUtil::AppsFlyerCustomEvent(eventName, args); break;
    case SDK::Firebase: DeviceUtil::FirebaseCustomEvent(eventName, args); break;
    case SDK::SHUSHU_PUBLIC: ShuShu::SetProperties(eventName, args); break;
    default: break;
  }
}

void SDKManager::PlayAD() { DeviceUtil::PlayRewardAds(); }
void SDKManager::LoadingAD() { DeviceUtil::LoadRewardAd(); }
bool SDKManager::AdReady() { return DeviceUtil::IsRewardAdReady(); }
void SDKManager::ShowADDebugView() { DeviceUtil::ShowDebuggerView(); }
void SDKManager::LoginWithoutEvent(const std::string& id) { ShuShu::LoginWithoutEvent(id); }

}  // namespace Game::SDK
