// Script registration of the SDK manager and the services behind it.
#include "engine/lua/bind.h"
#include "host/platform/exception_manager.h"
#include "host/platform/sdk_manager.h"
#include "host/platform/shu_shu.h"
#include "host/platform/vanu.h"

namespace Game::SDK {
namespace {

// Returns a shared pointer, so the holder shares ownership of the manager; the two getters further
// down return raw pointers.
std::shared_ptr<SDKManager> ManagerInstance() { return SDKManager::Instance(); }
// Track is overloaded, so its bare address cannot be bound; this wrapper fixes the form without a
// kind, which goes straight to ShuShu.
void Track2(SDKManager& m, std::string name, std::optional<std::string> args) { m.Track(name, args); }
// Takes the kind as a plain integer and calls TrackEvent, where the C++ overload taking an SDK
// value also ends. Kind 5 reaches AppsFlyer, and a number without a case there is dropped.
void Track3(SDKManager& m, int kind, std::string name, std::optional<std::string> args) {
  m.TrackEvent(kind, name, args);
}
ExceptionManager* ExceptionInstance() { return ExceptionManager::Instance(); }
Vanu* VanuInstance() { return Vanu::Instance(); }
// Returns a copy, so editing the result leaves the provider as it was; a script has to assign
// "properties" or call Set.
nlohmann::json DynamicProps(DynamicProperty& p) { return p.properties; }
// The service kinds as integers, as scripts pass them to Track.
struct SdkKinds {};
// Each instantiation is a separate function without arguments, which lets a constant be bound as a
// static property getter: Kind<SDK::Firebase>() returns 6.
template <SDK K>
int Kind() { return static_cast<int>(K); }
// Replaces the whole property object and merges nothing, so keys missing from the new value are
// gone.
void SetDynamicProps(DynamicProperty& p, nlohmann::json j) { p.Set(std::move(j)); }

}  // namespace

// Script "Track" joins Track2 and Track3 under one name. SetDynamicProps and DynamicProps are each
// bound twice, as the accessors of "properties" and as methods, so both routes behave alike. A new
// SDK value needs its own Kind line here before scripts can name it.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<SDKManager>("Game.SDK.SDKManager")
      .staticProperty<&ManagerInstance>("Instance")
      .method<&SDKManager::InitVanu>("InitVanu")
      .method<&SDKManager::InitSDK>("InitSDK")
      .overloads<&Track2, &Track3>("Track")
      .method<&SDKManager::TrackEvent>("TrackEvent")
      .method<&SDKManager::OnApplicationPause>("OnApplicationPause")
      .method<&SDKManager::ReportException>("ReportException")
      .method<&SDKManager::PlayAD>("PlayAD")
      .method<&SDKManager::LoadingAD>("LoadingAD")
      .method<&SDKManager::CanncelAD>("CanncelAD")
      .method<&SDKManager::AdReady>("AdReady")
      .method<&SDKManager::ShowADDebugView>("ShowADDebugView")
      .method<&SDKManager::LoginWithoutEvent>("LoginWithoutEvent");

  ClassBuilder<SdkKinds>("Game.SDK.SDK")
      .staticProperty<&Kind<SDK::Vanu>>("Vanu")
      .staticProperty<&Kind<SDK::VanuAD>>("VanuAD")
      .staticProperty<&Kind<SDK::SHUSHU>>("SHUSHU")
      .staticProperty<&Kind<SDK::ByteDance>>("ByteDance")
      .staticProperty<&Kind<SDK::Appsflyer>>("Appsflyer")
      .staticProperty<&Kind<SDK::Firebase>>("Firebase")
      .staticProperty<&Kind<SDK::SHUSHU_PUBLIC>>("SHUSHU_PUBLIC");

  ClassBuilder<ShuShu>("Game.SDK.ShuShu")
      .base<engine::Behaviour>()
      .staticMethod<&ShuShu::Init>("Init")
      .staticMethod<&ShuShu::SendEvent>("SendEvent")
      .staticMethod<&ShuShu::SetProperties>("SetProperties")
      .staticMethod<&ShuShu::LoginWithoutEvent>("LoginWithoutEvent")
      .staticMethod<&ShuShu::GetDynamicProperty>("GetDynamicProperty");
  ClassBuilder<DynamicProperty>("Game.SDK.DynamicProperty")
      .property<&DynamicProps, &SetDynamicProps>("properties")
      .method<&SetDynamicProps>("Set")
      .method<&DynamicProps>("GetDynamicSuperProperties");

  ClassBuilder<Vanu>("Game.SDK.Vanu")
      .base<engine::Behaviour>()
      .staticProperty<&VanuInstance>("Instance")
      .method<&Vanu::InitSDK>("InitSDK")
      .staticMethod<&Vanu::GameAuth>("GameAuth");
  ClassBuilder<VanuAD>("Game.SDK.VanuAD").staticMethod<&VanuAD::Init>("Init");
  ClassBuilder<Bugly>("Game.SDK.Bugly")
      .base<engine::Behaviour>()
      .staticMethod<&Bugly::Init>("Init")
      .staticMethod<&Bugly::ReportException>("ReportException");
  ClassBuilder<GroMore>("Game.SDK.GroMore").staticMethod<&GroMore::Init>("Init");

  ClassBuilder<ExceptionManager>("Game.SDK.ExceptionManager")
      .base<engine::Behaviour>()
      .staticProperty<&ExceptionInstance>("Instance")
      .method<&ExceptionManager::SetExceptionCallback>("SetExceptionCallback");
}

}  // namespace Game::SDK
