#pragma once
// Forwards the engine's error log to the scripts as the script event the scripts named, with the trace
// of the error.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "host/common/global_singleton.h"

namespace Game::SDK {

class ExceptionManager : public Common::Template::UGlobalSingleton<ExceptionManager> {
 public:
  std::optional<std::string> m_exceptionToLuaCmd;
  void SetExceptionCallback(const std::optional<std::string>& ac) { m_exceptionToLuaCmd = ac; }
  void OnEnable() override;
  void OnDisable() override;
  // Forwards what was logged on other threads (the table-text workers): scripts run on this one only.
  void Update() override;
  ~ExceptionManager() override;

  // The trace sent with a logged error: the traceback of a script error logged in the host's form
  // ("Lua exception : {0}\n {1}"), else the script call stack when a script is running on this thread
  // (a host error raised for a script's call), else the native call stack.
  static std::string TraceOf(std::string_view text, bool onMainThread);

 private:
  void Forward(std::string text, std::string trace);
  // Lines from other threads beyond this many between two frames are dropped.
  static constexpr size_t kMaxPending = 256;

  int listener_ = 0;
  bool forwarding_ = false;  // an error raised while forwarding is not forwarded again
  std::thread::id mainThread_;
  std::mutex pendingMutex_;
  std::vector<std::pair<std::string, std::string>> pending_;
  std::atomic<bool> hasPending_{false};
};

}  // namespace Game::SDK
