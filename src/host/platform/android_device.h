#pragma once
// The device of this build: the operations the native layer serves become calls into it, by method name;
// its answers come back through an AndroidMessageProxy as script events.
#include <memory>

#include "host/platform/device_base.h"

namespace Game::Plat {

class AndroidMessageProxy;

class AndroidDevice : public DeviceBase {
 public:
  // The native layer's activity-delegate class.
  static constexpr const char* kDelegateClass = "com.lynxdune.game.ActivityDelegate";

  // Creates the delegate object, hands it a new message proxy ("init"), then sets up AndroidWapper.
  AndroidDevice();

  // The handle of the delegate object: its proxy, kept for the device's life.
  std::shared_ptr<AndroidMessageProxy> m_ajc;

  void InvokeNativeMethod(const std::optional<std::string>& methodName, const Args& args) override;
  void Login(int loginType) override;
  void UploadGameData(const std::optional<std::string>& data, const std::optional<std::string>& userId) override;
  void RequestGameData(const std::optional<std::string>& userId) override;
  void DeleteGameData(const std::optional<std::string>& userId) override;
  void GetCommonConfigs(const std::optional<std::string>& platform, const std::optional<std::string>& userId) override;
  void AppsFlyerLoginEvent() override;
  void AppsFlyerCustomEvent(const std::optional<std::string>& eventName, const std::optional<std::string>& eventParam) override;
  void PlayRewardAds() override;
  void LoadRewardAd() override;
  bool IsRewardAdReady() override;
  void ShowDebuggerView() override;
  void FirebaseCustomEvent(const std::optional<std::string>& eventName, const std::optional<std::string>& eventParam) override;

 private:
  engine::native::Value Call(const char* method, Args args = {});
};

}  // namespace Game::Plat
