#pragma once
// The engine's analytics client: events and properties go into a queue persisted under the data folder
// and are sent in batches, by HTTP POST, to a receiver; retried with a growing delay; an event the
// receiver acknowledged is never sent again. Without a receiver the queue is kept, trimmed to its bound.
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/analytics/event_queue.h"

namespace engine::analytics {

struct StartSettings {
  std::string appId;
  std::string receiverUrl;  // empty: nothing is sent
  bool logEnabled = false;  // the client's own log lines
  size_t maxQueuedEvents = 10000;
  size_t batchSize = 50;
  int timeoutSeconds = 15;
};

// Automatic events, as flags.
enum AutoTrack : int { AppStart = 1, AppEnd = 2, AppInstall = 32 };

class AnalyticsClient {
 public:
  // The default instance; none until Start.
  static AnalyticsClient* Default();
  // Starts (or restarts) the default instance with its queue under DATA/analytics/APPID.
  static AnalyticsClient& Start(const StartSettings& settings);
  static void Shutdown();

  explicit AnalyticsClient(StartSettings settings);
  ~AnalyticsClient();

  void Track(std::string_view event, const nlohmann::json& properties = nullptr);
  void SetSuperProperties(const nlohmann::json& properties);  // merged into every later event
  void ClearSuperProperties();
  void SetDynamicSuperProperties(std::function<nlohmann::json()> provider);
  void UserSet(const nlohmann::json& properties);
  void UserSetOnce(const nlohmann::json& properties);
  void Login(std::string accountId);
  void EnableAutoTrack(int flags, const nlohmann::json& properties = nullptr);
  // Called when the application quits: the end event when asked for, then the queue is written.
  void OnQuit();

  // Writes what was tracked this frame and starts a batch when one is due.
  void Pump();
  const std::string& distinctId() const { return distinctId_; }
  const std::string& accountId() const { return accountId_; }
  EventQueue& queue() { return queue_; }
  bool sending() const { return inFlight_; }

 private:
  void Add(const char* type, std::string_view event, const nlohmann::json& properties);
  void Send();
  std::string DeviceId();
  StartSettings settings_;
  EventQueue queue_;
  std::string distinctId_;
  std::string accountId_;
  std::string zone_;  // the local zone's offset from UTC in minutes
  std::string line_;  // reused for each event's line
  nlohmann::json super_ = nlohmann::json::object();
  std::function<nlohmann::json()> dynamic_;
  int autoFlags_ = 0;
  nlohmann::json autoProperties_;
  bool inFlight_ = false;
  int failures_ = 0;
  std::chrono::steady_clock::time_point nextTry_{};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine::analytics
