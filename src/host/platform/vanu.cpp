/*
 * Asks the configured real-name service about a player and turns the end of the request into one
 * call of the caller's action. Without a service address the action runs before GameAuth returns;
 * otherwise it runs from the request's completion callback.
 */
#include "host/platform/vanu.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "host/common/build_settings.h"

namespace Game::SDK {

void Vanu::GameAuth(const std::string& name, const std::string& icard, std::function<void(bool, std::string)> action) {
  const auto& settings = Game::BuildSettings::Current();
  // Copying reply copies this pointer, not the action, so the first copy to answer empties it for
  // the others.
  auto answer = std::make_shared<std::function<void(bool, std::string)>>(std::move(action));
  auto reply = [answer](bool ok, std::string text) {
    if (!*answer) return;
    // Moved out and cleared before the call, so a second reply, even from inside the action, finds
    // nothing to call.
    auto once = std::move(*answer);
    *answer = nullptr;
    once(ok, std::move(text));
  };
  if (settings.realNameUrl.empty()) {
    reply(false, "real-name service not configured");
    return;
  }
  engine::Log::Info("Vanu GameAuth: asking the real-name service");
  const std::string body = nlohmann::json{{"name", name}, {"idNumber", icard}}.dump();
  auto request = engine::net::WebRequest::Post(settings.realNameUrl, body, "application/json");
  request->SetTimeout(settings.realNameTimeout);
  request->SetCompleted([reply](engine::net::WebRequest& r) {
    if (r.result() == engine::net::WebRequestResult::ConnectionError) {
      reply(false, r.error().empty() ? "real-name service did not answer" : r.error());
      return;
    }
    // With exceptions off, bad text gives a discarded value whose is_object() is false, so the
    // fallback messages apply.
    auto j = nlohmann::json::parse(r.text(), nullptr, false);
    const std::string message = j.is_object() && j.contains("message") && j["message"].is_string()
                                    ? j["message"].get<std::string>()
                                    : (r.result() == engine::net::WebRequestResult::ProtocolError
                                           ? "real-name service answered " + std::to_string(r.responseCode())
                                           : "real-name service answered something unreadable");
    // The code must be an integer: {"code":0} succeeds, while {"code":"0"} and {"code":1} fail.
    const bool ok = r.result() == engine::net::WebRequestResult::Success && j.is_object() && j.contains("code") &&
                    j["code"].is_number_integer() && j["code"].get<long long>() == 0;
    reply(ok, ok ? (j.contains("message") ? message : std::string()) : message);
  });
  request->Send();
}

}  // namespace Game::SDK
