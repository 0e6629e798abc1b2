#pragma once
// The publisher's SDK, crash reporting and ad mediation: call points that answer at once or do nothing,
// and the publisher's real-name check, a client of the real-name service of the build settings.
#include <functional>
#include <string>

#include "host/common/global_singleton.h"

namespace Game::SDK {

class Vanu : public Common::Template::UGlobalSingleton<Vanu> {
 public:
  void InitSDK(std::function<void()> action) {
    if (action) action();
  }
  // Checks a player's name and identity number with the real-name service and calls `action` exactly
  // once: success, or failure with the service's text, "real-name service not configured" when no service
  // is set, or a time-out. The number is never logged.
  static void GameAuth(const std::string& name, const std::string& icard, std::function<void(bool, std::string)> action);
};

class VanuAD {
 public:
  static void Init() {}
};

class Bugly : public engine::Behaviour {
 public:
  static void Init() {}
  static void ReportException(const std::string&, const std::string&, const std::string&) {}
};

class GroMore {
 public:
  static void Init() {}
};

}  // namespace Game::SDK
