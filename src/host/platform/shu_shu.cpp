/*
 * Starts the analytics client and hands it events and properties parsed from JSON text. The calls
 * after start-up look up the default client each time and drop the data while there is none.
 * Dynamic properties live in one shared provider, which the client reads through a callback.
 */
#include "host/platform/shu_shu.h"

#include "engine/analytics/analytics_client.h"
#include "engine/analytics/analytics_component.h"
#include "engine/core/scene_object.h"
#include "host/common/build_settings.h"
#include "host/common/game_define.h"
#include "host/platform/msg_bridge.h"

namespace Game::SDK {

using engine::analytics::AnalyticsClient;

void ShuShu::Init() {
  // 1. The scene object that carries the analytics client's component.
  engine::SceneObject::Create("ShuShuAnalytics")->AddComponent<engine::analytics::AnalyticsComponent>();
  // 2-4. Start-up settings; the client's own log only with the debug switch on.
  const auto& build = Game::BuildSettings::Current();
  engine::analytics::StartSettings s;
  s.appId = build.analyticsAppId;
  s.receiverUrl = build.analyticsUrl;
  s.logEnabled = Game::GameDefine::VersionInfo::IsCheat();
  AnalyticsClient& client = AnalyticsClient::Start(s);
  // 5. The channel super property.
  client.SetSuperProperties({{"channel", Game::GameDefine::VersionInfo::IsCheat() ? "gm" : "gp"}});
  // 6. Automatic start, end and install events.
  client.EnableAutoTrack(engine::analytics::AppStart | engine::analytics::AppEnd | engine::analytics::AppInstall);
}

void ShuShu::SendEvent(const std::string& key, const std::optional<std::string>& args) {
  // Parsed before the client is looked up, so text that is not a JSON object is an error even with
  // no client to send to.
  auto properties = Plat::MsgBridge::Dic(args);
  // An event without argument text is still sent, with a null JSON value as its properties.
  if (auto* c = AnalyticsClient::Default()) c->Track(key, properties ? *properties : nlohmann::json());
}

void ShuShu::SetProperties(const std::string& name, const std::optional<std::string>& json) {
  auto properties = Plat::MsgBridge::Dic(json);
  auto* c = AnalyticsClient::Default();
  if (!c || !properties) return;
  if (name == "shu_public") {
    c->SetSuperProperties(*properties);
  } else if (name == "shu_dy_public") {
    auto provider = GetDynamicProperty(*properties);
    // The callback owns a share of the provider and reads its properties when called, not at
    // registration.
    c->SetDynamicSuperProperties([provider] { return provider->GetDynamicSuperProperties(); });
  } else if (name == "shu_user") {
    c->UserSet(*properties);
  } else if (name == "shu_user_once") {
    c->UserSetOnce(*properties);
  }
}

void ShuShu::LoginWithoutEvent(const std::string& id) {
  if (auto* c = AnalyticsClient::Default()) c->Login(id);
}

std::shared_ptr<DynamicProperty> ShuShu::GetDynamicProperty(nlohmann::json properties) {
  // Updating the existing object lets a callback registered earlier return the new properties,
  // which replace the old set rather than merge with it.
  if (s_dynamicProperty) s_dynamicProperty->Set(std::move(properties));
  else s_dynamicProperty = std::make_shared<DynamicProperty>(std::move(properties));
  return s_dynamicProperty;
}

}  // namespace Game::SDK
