#pragma once
// The default native layer: answers as a phone would, from local state. A guest log-in with a stable
// device id, cloud game data in a folder under the data folder, rewarded ads that complete after a delay
// (or fail, or are never ready), configuration from settings; events are logged.
#include <map>
#include <string>

#include "engine/native/native_layer.h"

namespace engine::native {

struct DesktopSettings {
  double answerDelay = 0;      // seconds before an ordinary answer (0: the next frame)
  double adDelay = 2;          // seconds a rewarded ad "plays"
  std::string adOutcome = "complete";  // "complete", "fail" or "unavailable" (never ready)
  bool loginFails = false;
  nlohmann::json commonConfigs = nlohmann::json::object();
};

class DesktopBackend : public Backend {
 public:
  DesktopBackend() = default;
  explicit DesktopBackend(DesktopSettings settings) : settings_(std::move(settings)) {}

  const char* name() const override { return "desktop"; }
  void Init(const std::string& className, std::shared_ptr<MessageProxy> proxy) override;
  Value CallStatic(const std::string& className, const std::string& method, const Args& args) override;
  void OnLowMemory() override;

  DesktopSettings& settings() { return settings_; }
  // The id a guest log-in reports: made once and kept in the data folder.
  std::string DeviceId() const;
  // Where the cloud data of `userId` is kept; empty for an id that could leave the folder.
  static std::string CloudFile(const std::string& userId);

 private:
  void Answer(nlohmann::json message, double delay);
  std::weak_ptr<MessageProxy> proxy_;
  DesktopSettings settings_;
};

}  // namespace engine::native
