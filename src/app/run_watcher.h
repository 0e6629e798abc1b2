#pragma once
// What `hearth run` does every frame while the app boots: reports the splash states and the downloaded
// bytes, taps what a player must tap (with --auto) as touches on the screen, and ends the run when the
// awaited event happens, the boot stops elsewhere, or the time is up.
#include <chrono>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math/vector2.h"
#include "host/boot/game_launcher.h"

namespace engine {
class Button;
}

namespace hearth::app {

// Exit codes of `hearth run`.
enum RunExit : int {
  kRunOk = 0,
  kRunScriptsFailed = 1,
  kRunBadOptions = 2,
  kRunMaxFrames = 3,
  kRunWaitsForPlayer = 4,
  kRunStoreUpdate = 5,
  kRunUpdateFailed = 6,
  kRunTimeout = 7,
  kRunTapMissed = 8,
};

class RunWatcher : public engine::Behaviour {
 public:
  enum class Until { None, StartButton, MainAwake, ScriptEvent };

  bool autoTap = false;
  Until until = Until::None;
  std::string untilEvent;  // the script event's name for Until::ScriptEvent
  double timeoutSeconds = 300;
  // A tap at this screen point once Main has run Awake and Init, or once the script event tapAfter
  // has been raised (--tap).
  bool tapAfterAwake = false;
  engine::Vector2 tapPoint{0, 0};
  std::string tapAfter;
  // Retry prompts --auto confirms before the run gives up on the update.
  int retryConfirms = 2;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Called with the name of each script event (the script host's eventSeen hand-off).
  void EventSeen(const char* name);

 private:
  // A finger down at `at` on this frame's end, up on the next: the event system sees a tap.
  // `target` names what is tapped (a popup's id, or kStartButton), so repeated taps that do nothing are
  // noticed.
  void BeginTap(engine::Button* button, long long target, const std::string& what);
  bool AdvanceTap();
  void Report(Game::GameLauncher& launcher);
  void Stop(int code, const std::string& reason);

  std::chrono::steady_clock::time_point started_;
  Game::GameLauncher::FlowState lastState_ = Game::GameLauncher::FlowState::Checking;
  bool reported_ = false;
  // The tap in progress: 0 none, 1 finger down sent, 2 finger up sent; then some frames to settle.
  int tapPhase_ = 0;
  int settleFrames_ = 0;
  engine::Vector2 tapAt_{0, 0};
  static constexpr long long kStartButton = -1;
  long long tapTarget_ = 0;
  int shownPopup_ = 0;    // id of the newest popup shown
  int countedPopup_ = 0;  // the newest popup already counted as a retry
  int tapsOnTarget_ = 0;
  int retriesConfirmed_ = 0;
  long long lastDownloadReport_ = -1;
  bool stopped_ = false;
  bool linksChecked_ = false;
  bool tappedAfterAwake_ = false;
  bool tapEventSeen_ = false;
};

}  // namespace hearth::app
