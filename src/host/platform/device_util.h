#pragma once
// The static facade over the one device object, and the device facts that need none.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/platform/device_base.h"

namespace Game::Plat {

class DeviceUtil {
 public:
  // Created on first use (always an AndroidDevice in this build) and never replaced.
  static std::shared_ptr<DeviceBase> Device();
  // For tests: forgets the device, so the next use creates one.
  static void Reset();

  static void Init() { Device()->Init(); }
  static void Login(int loginType) { Device()->Login(loginType); }
  // The bytes go on as standard Base64 text.
  static void UploadGameData(const std::string& data, const std::optional<std::string>& userId);
  static void RequestGameData(const std::optional<std::string>& userId) { Device()->RequestGameData(userId); }
  static void DeleteGameData(const std::optional<std::string>& userId) { Device()->DeleteGameData(userId); }
  static void GetCommonConfigs(const std::optional<std::string>& platform, const std::optional<std::string>& userId) {
    Device()->GetCommonConfigs(platform, userId);
  }
  static void AppsFlyerLoginEvent() { Device()->AppsFlyerLoginEvent(); }
  static void AppsFlyerCustomEvent(const std::optional<std::string>& e, const std::optional<std::string>& p) {
    Device()->AppsFlyerCustomEvent(e, p);
  }
  static void PlayRewardAds() { Device()->PlayRewardAds(); }
  static void LoadRewardAd() { Device()->LoadRewardAd(); }
  static bool IsRewardAdReady() { return Device()->IsRewardAdReady(); }
  static void ShowDebuggerView() { Device()->ShowDebuggerView(); }
  static void FirebaseCustomEvent(const std::optional<std::string>& e, const std::optional<std::string>& p) {
    Device()->FirebaseCustomEvent(e, p);
  }
  static void CopyToClipboard(const std::string& text) { Device()->CopyToClipboard(text); }
  static std::string PasteFromClipboard() { return Device()->PasteFromClipboard(); }
  static std::string GetDeviceUDID() { return Device()->GetDeviceUDID(); }
  static std::string GetDeviceIDFA() { return Device()->GetDeviceIDFA(); }
  static void InvokeNativeMethod(const std::optional<std::string>& method, const DeviceBase::Args& args) {
    Device()->InvokeNativeMethod(method, args);
  }

  static std::string GetAppVersion();
  static std::string GetResVersion();
  static std::string GetCountry();
  static std::string GetAppBundleIdentifier();

 private:
  static inline std::shared_ptr<DeviceBase> m_Device;
};

}  // namespace Game::Plat
