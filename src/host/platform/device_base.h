#pragma once
// The device object: every platform operation the scripts and the host may ask for, each with a default
// that needs no native layer. AndroidDevice overrides those the native layer serves.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/native/native_layer.h"

namespace Game::Plat {

class DeviceBase {
 public:
  using Args = engine::native::Args;
  virtual ~DeviceBase();

  // The low-memory handler subscribed to the engine's notification (its listener id), or none.
  std::optional<int> lowMenoryDelegate;
  // Where JumpQQGroup sends the player: the group-join host (a build setting).
  static inline std::string qqGroupHost = "qm.qq.com";

  virtual void Init() {}
  virtual void InvokeNativeMethod(const std::optional<std::string>& /*methodName*/, const Args& /*args*/) {}
  virtual void CopyToClipboard(const std::string& text);
  virtual std::string PasteFromClipboard();
  virtual std::string GetDeviceUDID();
  virtual std::string GetDeviceIDFA();
  virtual int GetDeviceMemorySize();
  virtual void RegisterLowMemHandler(std::function<void()> cb);
  virtual int GetSoftKeyboardHeight();
  virtual void TakePhotoUpload() {}
  virtual void PickPhotoUpload() {}
  virtual void GoogleLogin(int /*code*/) {}
  virtual void SwitchGoogleAccount(int /*code*/) {}
  virtual bool CheckGooglePlayServicesAvailable(bool /*showErrorDialog*/) { return false; }
  virtual void SignInWithApple() {}
  virtual void RequestReview() {}
  virtual bool WechatExist() { return true; }
  virtual void WechatLogin() {}
  virtual void WechatShare(const std::string&, const std::string&, const std::string&, const std::string&) {}
  virtual void FaceBookLogin() {}
  virtual bool IsEmulator() { return false; }
  virtual void Track(int /*type*/, const std::string& /*eventName*/, const std::string& /*properties*/) {}
  virtual void PlayRewardAd();
  virtual void PlayInterAd();
  virtual void PlayBannerAd();
  virtual void JumpQQGroup(const std::string& key);
  virtual void AntiAddiction(const std::string& /*name*/, const std::string& /*idNum*/) {}
  virtual void AalibrateTime(long long /*time*/) {}
  virtual void ShowApplicationSetting() {}
  virtual bool CheckNotifyEnabled() { return true; }
  virtual void ClearNotifications() {}
  virtual void RegisterNotification(std::function<void(std::string)> /*cb*/) {}
  virtual void AddNotification(const std::string& title, const std::string& subTitle, int time,
                               const std::string& content, const std::string& sound, int badge,
                               const std::string& category, const std::string& thread);
  virtual void Login(int /*loginType*/) {}
  virtual void UploadGameData(const std::optional<std::string>& /*data*/, const std::optional<std::string>& /*userId*/) {}
  virtual void RequestGameData(const std::optional<std::string>& /*userId*/) {}
  virtual void DeleteGameData(const std::optional<std::string>& /*userId*/) {}
  virtual void GetCommonConfigs(const std::optional<std::string>& /*platform*/, const std::optional<std::string>& /*userId*/) {}
  virtual void AppsFlyerLoginEvent() {}
  virtual void AppsFlyerCustomEvent(const std::optional<std::string>& /*eventName*/, const std::optional<std::string>& /*eventParam*/) {}
  virtual void PlayRewardAds() {}
  virtual void LoadRewardAd() {}
  virtual bool IsRewardAdReady() { return true; }
  virtual void ShowDebuggerView() {}
  virtual void FirebaseCustomEvent(const std::optional<std::string>& /*eventName*/, const std::optional<std::string>& /*eventParam*/) {}

  // The soft keyboard's height in the rendering's pixels: the keyboard area's height (toward zero; an
  // infinite one counts as the smallest 32-bit integer) × the display's native height ÷ the rendering
  // height, in 32-bit integer arithmetic.
  static int SoftKeyboardHeight(float areaHeight, int displayHeight, int renderHeight);
  // The link JumpQQGroup opens.
  static std::string QQGroupUrl(const std::string& key);
};

}  // namespace Game::Plat
