// Script registration of the device layer.
#include "engine/lua/bind.h"
#include "host/platform/android_device.h"
#include "host/platform/android_wapper.h"
#include "host/platform/device_util.h"
#include "host/platform/msg_bridge.h"

namespace Game::Plat {
namespace {

// Reads the device's lowMenoryDelegate field for scripts as an optional integer, returned by
// value. It is bound below as a property with a getter alone, where DynamicProperty in
// sdk_reflect.cpp passes a getter and a setter, so this registration gives scripts no way to
// assign the field.
std::optional<int> LowMemoryDelegate(DeviceBase& d) { return d.lowMenoryDelegate; }
// Returns a copy of the dictionary, unlike the member function MsgBridge::Dec, which returns a
// reference to it. A script that has added "a" with 1 and then changes the value it got from Dec
// still gets {"a":1} from Json. Changes to the bridge itself have to go through Add, Del or Mod.
nlohmann::json Dec(MsgBridge& b) { return b.dic; }
// Gives the script property a plain function with an exact return type to bind. It looks the
// instance up when called and stores nothing, and the raw pointer it returns holds no share in the
// object's lifetime.
AndroidWapper* AndroidWapperInstance() { return AndroidWapper::Instance(); }
// The same getter for the iOS side. No platform condition surrounds either getter or its
// registration, so scripts can name both wapper types in one build.
IOSWapper* IOSWapperInstance() { return IOSWapper::Instance(); }

}  // namespace

// Binds C++ members to the names scripts use. The string literals are the script contract and are
// independent of the C++ identifiers, so spellings such as "lowMenoryDelegate", "AalibrateTime"
// and "AndroidWapper" have to stay as scripts write them. AndroidDevice lists no members of its
// own and names DeviceBase as its base, so a device call added for scripts belongs in the
// DeviceBase list, and in the DeviceUtil list too if it has a static form. Overloading a member
// bound by its bare address makes that address ambiguous and stops the build. In the MsgBridge
// block, &Dec is the copying function above.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<DeviceBase>("Game.Plat.DeviceBase")
      .property<&LowMemoryDelegate>("lowMenoryDelegate")
      .method<&DeviceBase::Init>("Init")
      .method<&DeviceBase::InvokeNativeMethod>("InvokeNativeMethod")
      .method<&DeviceBase::CopyToClipboard>("CopyToClipboard")
      .method<&DeviceBase::PasteFromClipboard>("PasteFromClipboard")
      .method<&DeviceBase::GetDeviceUDID>("GetDeviceUDID")
      .method<&DeviceBase::GetDeviceIDFA>("GetDeviceIDFA")
      .method<&DeviceBase::GetDeviceMemorySize>("GetDeviceMemorySize")
      .method<&DeviceBase::RegisterLowMemHandler>("RegisterLowMemHandler")
      .method<&DeviceBase::GetSoftKeyboardHeight>("GetSoftKeyboardHeight")
      .method<&DeviceBase::TakePhotoUpload>("TakePhotoUpload")
      .method<&DeviceBase::PickPhotoUpload>("PickPhotoUpload")
      .method<&DeviceBase::GoogleLogin>("GoogleLogin")
      .method<&DeviceBase::SwitchGoogleAccount>("SwitchGoogleAccount")
      .method<&DeviceBase::CheckGooglePlayServicesAvailable>("CheckGooglePlayServicesAvailable")
      .method<&DeviceBase::SignInWithApple>("SignInWithApple")
      .method<&DeviceBase::RequestReview>("RequestReview")
      .method<&DeviceBase::WechatExist>("WechatExist")
      .method<&DeviceBase::WechatLogin>("WechatLogin")
      .method<&DeviceBase::WechatShare>("WechatShare")
      .method<&DeviceBase::FaceBookLogin>("FaceBookLogin")
      .method<&DeviceBase::IsEmulator>("IsEmulator")
      .method<&DeviceBase::Track>("Track")
      .method<&DeviceBase::PlayRewardAd>("PlayRewardAd")
      .method<&DeviceBase::PlayInterAd>("PlayInterAd")
      .method<&DeviceBase::PlayBannerAd>("PlayBannerAd")
      .method<&DeviceBase::JumpQQGroup>("JumpQQGroup")
      .method<&DeviceBase::AntiAddiction>("AntiAddiction")
      .method<&DeviceBase::AalibrateTime>("AalibrateTime")
      .method<&DeviceBase::ShowApplicationSetting>("ShowApplicationSetting")
      .method<&DeviceBase::CheckNotifyEnabled>("CheckNotifyEnabled")
      .method<&DeviceBase::ClearNotifications>("ClearNotifications")
      .method<&DeviceBase::RegisterNotification>("RegisterNotification")
      .method<&DeviceBase::AddNotification>("AddNotification")
      .method<&DeviceBase::Login>("Login")
      .method<&DeviceBase::UploadGameData>("UploadGameData")
      .method<&DeviceBase::RequestGameData>("RequestGameData")
      .method<&DeviceBase::DeleteGameData>("DeleteGameData")
      .method<&DeviceBase::GetCommonConfigs>("GetCommonConfigs")
      .method<&DeviceBase::AppsFlyerLoginEvent>("AppsFlyerLoginEvent")
      .method<&DeviceBase::AppsFlyerCustomEvent>("AppsFlyerCustomEvent")
      .method<&DeviceBase::PlayRewardAds>("PlayRewardAds")
      .method<&DeviceBase::LoadRewardAd>("LoadRewardAd")
      .method<&DeviceBase::IsRewardAdReady>("IsRewardAdReady")
      .method<&DeviceBase::ShowDebuggerView>("ShowDebuggerView")
      .method<&DeviceBase::FirebaseCustomEvent>("FirebaseCustomEvent");

  ClassBuilder<AndroidDevice>("Game.Plat.AndroidDevice").base<DeviceBase>();

  ClassBuilder<DeviceUtil>("Game.Plat.DeviceUtil")
      .staticProperty<&DeviceUtil::Device>("Device")
      .staticMethod<&DeviceUtil::Init>("Init")
      .staticMethod<&DeviceUtil::Login>("Login")
      .staticMethod<&DeviceUtil::UploadGameData>("UploadGameData")
      .staticMethod<&DeviceUtil::RequestGameData>("RequestGameData")
      .staticMethod<&DeviceUtil::DeleteGameData>("DeleteGameData")
      .staticMethod<&DeviceUtil::GetCommonConfigs>("GetCommonConfigs")
      .staticMethod<&DeviceUtil::AppsFlyerLoginEvent>("AppsFlyerLoginEvent")
      .staticMethod<&DeviceUtil::AppsFlyerCustomEvent>("AppsFlyerCustomEvent")
      .staticMethod<&DeviceUtil::PlayRewardAds>("PlayRewardAds")
      .staticMethod<&DeviceUtil::LoadRewardAd>("LoadRewardAd")
      .staticMethod<&DeviceUtil::IsRewardAdReady>("IsRewardAdReady")
      .staticMethod<&DeviceUtil::ShowDebuggerView>("ShowDebuggerView")
      .staticMethod<&DeviceUtil::FirebaseCustomEvent>("FirebaseCustomEvent")
      .staticMethod<&DeviceUtil::CopyToClipboard>("CopyToClipboard")
      .staticMethod<&DeviceUtil::PasteFromClipboard>("PasteFromClipboard")
      .staticMethod<&DeviceUtil::GetDeviceUDID>("GetDeviceUDID")
      .staticMethod<&DeviceUtil::GetDeviceIDFA>("GetDeviceIDFA")
      .staticMethod<&DeviceUtil::InvokeNativeMethod>("InvokeNativeMethod")
      .staticMethod<&DeviceUtil::GetAppVersion>("GetAppVersion")
      .staticMethod<&DeviceUtil::GetResVersion>("GetResVersion")
      .staticMethod<&DeviceUtil::GetCountry>("GetCountry")
      .staticMethod<&DeviceUtil::GetAppBundleIdentifier>("GetAppBundleIdentifier");

  ClassBuilder<AndroidWapper>("Game.Plat.AndroidWapper")
      .base<engine::Behaviour>()
      .staticProperty<&AndroidWapperInstance>("Instance")
      .method<&AndroidWapper::InitWapper>("InitWapper")
      .method<&AndroidWapper::OnAndroidMessage>("OnAndroidMessage");
  ClassBuilder<IOSWapper>("Game.Plat.IOSWapper")
      .base<engine::Behaviour>()
      .staticProperty<&IOSWapperInstance>("Instance")
      .method<&IOSWapper::InitWapper>("InitWapper")
      .method<&IOSWapper::OnIOSMessage>("OnIOSMessage");

  ClassBuilder<MsgBridge>("Game.Plat.MsgBridge")
      .staticMethod<&MsgBridge::Builder>("Builder")
      .method<&MsgBridge::Add>("Add")
      .method<&MsgBridge::Del>("Del")
      .method<&MsgBridge::Mod>("Mod")
      .method<&MsgBridge::Json>("Json")
      .method<&Dec>("Dec")
      .staticMethod<&MsgBridge::Dic>("Dic");
}

}  // namespace Game::Plat
