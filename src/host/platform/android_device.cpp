/*
 * Turns device operations into static calls on the delegate class, selected by method name.
 * Construction comes first: it makes the message proxy, creates the delegate object with it and
 * initialises AndroidWapper. After that the operations share the Call helper, except
 * InvokeNativeMethod, which takes its method name from the caller. Apart from IsRewardAdReady,
 * they ignore the value a call returns.
 */
#include "host/platform/android_device.h"

#include "host/platform/android_message_proxy.h"
#include "host/platform/android_wapper.h"

namespace Game::Plat {

using engine::native::NativeLayer;
using engine::native::Value;

namespace {
// A null string passes as a null reference.
Value Text(const std::optional<std::string>& s) { return s ? Value(*s) : Value(nullptr); }
}  // namespace

// The initialiser list builds the proxy before the body runs, so CreateObject already has it to
// pass on.
AndroidDevice::AndroidDevice() : m_ajc(std::make_shared<AndroidMessageProxy>()) {
  NativeLayer::CreateObject(kDelegateClass, m_ajc);
  AndroidWapper::Instance()->InitWapper();
}

Value AndroidDevice::Call(const char* method, Args args) { return NativeLayer::CallStatic(kDelegateClass, method, args); }

// Without a method name nothing is called. The arguments go on as given, so a caller wanting a
// null reference must put one in itself.
void AndroidDevice::InvokeNativeMethod(const std::optional<std::string>& methodName, const Args& args) {
  if (methodName) NativeLayer::CallStatic(kDelegateClass, *methodName, args);
}

void AndroidDevice::Login(int loginType) { Call("login", {loginType}); }
// Text keeps a missing string apart from an empty one: nullopt arrives as null, "" as an empty
// string.
void AndroidDevice::UploadGameData(const std::optional<std::string>& data, const std::optional<std::string>& userId) {
  Call("uploadGameData", {Text(data), Text(userId)});
}
void AndroidDevice::RequestGameData(const std::optional<std::string>& userId) { Call("requestGameData", {Text(userId)}); }
void AndroidDevice::DeleteGameData(const std::optional<std::string>& userId) { Call("deleteGameData", {Text(userId)}); }
void AndroidDevice::GetCommonConfigs(const std::optional<std::string>& platform, const std::optional<std::string>& userId) {
  Call("getCommonConfigs", {Text(platform), Text(userId)});
}
void AndroidDevice::AppsFlyerLoginEvent() { Call("appsFlyerLoginEvent"); }
void AndroidDevice::AppsFlyerCustomEvent(const std::optional<std::string>& eventName,
                                         const std::optional<std::string>& eventParam) {
  Call("appsFlyerCustomEvent", {Text(eventName), Text(eventParam)});
}
void AndroidDevice::PlayRewardAds() { Call("playRewardAds"); }
void AndroidDevice::LoadRewardAd() { Call("loadRewardAd"); }
bool AndroidDevice::IsRewardAdReady() {
  Value v = Call("isRewardAdReady");
  // The type test must precede get<bool>(); an answer that isn't boolean counts as "not ready".
  return v.is_boolean() && v.get<bool>();
}
void AndroidDevice::ShowDebuggerView() { Call("showDebuggerView"); }
void AndroidDevice::FirebaseCustomEvent(const std::optional<std::string>& eventName,
                                        const std::optional<std::string>& eventParam) {
  Call("firebaseCustomEvent", {Text(eventName), Text(eventParam)});
}

}  // namespace Game::Plat
