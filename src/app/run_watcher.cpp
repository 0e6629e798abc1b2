/*
 * Watches a boot from inside the frame loop, reports its progress on stderr, taps for the player
 * when asked to and ends the run with an exit code that tells what happened. Start hooks into the
 * script host and the popup presenter, which feed EventSeen and the id of the open popup. Each
 * Update first checks the time limit and a tap in progress, then the script host, then an open
 * prompt or the start button. A tap lasts several frames: BeginTap puts the finger down and
 * AdvanceTap lifts it and waits. Every ending the watcher decides on goes through Stop, which acts
 * once.
 */
#include "app/run_watcher.h"

#include <cstdio>

#include "engine/core/application.h"
#include "engine/core/format.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "host/boot/boot_links.h"
#include "host/boot/hint_view.h"
#include "host/script/lua_manager.h"

namespace hearth::app {
namespace {

using Common::Utils::LuaManager;
using Game::GameLauncher;
using Game::HintView;
using State = GameLauncher::FlowState;

// Frames to wait after a tap before looking at what it did: the click runs on the finger-up frame.
constexpr int kSettleFrames = 3;
// Taps on the same button before the run decides that they do not reach it.
constexpr int kTapsPerTarget = 3;

const char* StateName(State s) {
  switch (s) {
    case State::Checking: return "checking";
    case State::StorePrompt: return "store-update prompt";
    case State::SizePrompt: return "download size prompt";
    case State::Downloading: return "downloading";
    case State::RetryPrompt: return "retry prompt";
    case State::Ready: return "start button";
    case State::Starting: return "starting the scripts";
  }
  // Reached only by a value that is none of the enumerators; the switch has no default.
  return "?";
}

// Where a player puts a finger to press the button: the centre of its graphic on the screen. False when
// the button is not drawn anywhere a touch can reach.
bool ScreenCentre(engine::Button* button, engine::Vector2& at) {
  // activeInHierarchy is also false when a parent is hidden, so a button on a closed panel is not
  // tapped.
  if (!button || !button->sceneObject()->activeInHierarchy()) return false;
  engine::Graphic* g = button->targetGraphic();
  // A button without a target graphic can still be found by a graphic on its own object.
  if (!g) g = button->sceneObject()->GetComponent<engine::Graphic>();
  if (!g) return false;
  engine::Canvas* canvas = g->canvas();
  const engine::Rect r = g->screenRect(canvas ? canvas->eventCamera() : nullptr);
  // An empty rectangle has no point to touch, so the button counts as not on the screen.
  if (r.width <= 0 || r.height <= 0) return false;
  at = r.center();
  return true;
}

}  // namespace

void RunWatcher::Start() {
  // The time limit counts from here, on a clock that changes of the system time do not move.
  started_ = std::chrono::steady_clock::now();
  LuaManager::links().eventSeen = [this](const char* name) { EventSeen(name); };
  // Each popup's id tells a new prompt from one that is still open.
  HintView::presenter() = [this, previous = HintView::presenter()](int id, const std::string& content, bool cancel) {
    // The hook notes the id and then calls the presenter it replaced, captured before the
    // assignment, so the popup is still shown.
    shownPopup_ = id;
    if (previous) previous(id, content, cancel);
  };
}

// Both hooks hold this watcher's pointer, so they must go before it does.
void RunWatcher::OnDestroy() {
  LuaManager::links().eventSeen = nullptr;
  HintView::presenter() = nullptr;
}

void RunWatcher::EventSeen(const char* name) {
  // Remembered rather than acted on, because the event may come before Main has finished Init;
  // Update taps once both are true.
  if (!tapAfter.empty() && name == tapAfter) tapEventSeen_ = true;
  if (until == Until::ScriptEvent && name == untilEvent) Stop(kRunOk, "");
}

void RunWatcher::Stop(int code, const std::string& reason) {
  // The first reason wins: events can still arrive after the quit request and must not replace its
  // exit code.
  if (stopped_) return;
  stopped_ = true;
  if (!reason.empty()) std::fprintf(stderr, "hearth run: %s\n", reason.c_str());
  if (!GameLauncher::IsNull())
    std::fprintf(stderr, "hearth run: downloaded %llu bytes\n",
                 static_cast<unsigned long long>(GameLauncher::Instance()->downloadedBytes()));
  engine::Application::Quit(code);
}

void RunWatcher::BeginTap(engine::Button* button, long long target, const std::string& what) {
  // The target is a popup's id or kStartButton. A new one starts the count again, so three prompts
  // in a row are not taken for three failed taps on one.
  if (target != tapTarget_) {
    tapTarget_ = target;
    tapsOnTarget_ = 0;
  }
  // Counts before comparing: taps 1 to 3 go ahead, and the fourth call for the same target ends
  // the run.
  if (++tapsOnTarget_ > kTapsPerTarget) {
    return Stop(kRunTapMissed, engine::Format("{0} taps on the {1} did nothing", kTapsPerTarget, what));
  }
  // Measured anew for each tap, since the button may have moved; a null button also ends up here.
  if (!ScreenCentre(button, tapAt_)) return Stop(kRunTapMissed, "the " + what + " is not on the screen");
  std::fprintf(stderr, "hearth run: tapping the %s at (%.0f, %.0f)\n", what.c_str(), tapAt_.x, tapAt_.y);
  engine::Input::SetTouches({engine::Touch{0, tapAt_, {0, 0}, engine::TouchPhase::Began}});
  tapPhase_ = 1;
}

// Plays the rest of a tap, one step per Update, and returns true while the tap takes up the frame.
// Phase 1 is finger down, phase 2 waits for the click's effect and 0 means no tap.
bool RunWatcher::AdvanceTap() {
  if (tapPhase_ == 1) {
    engine::Input::SetTouches({engine::Touch{0, tapAt_, {0, 0}, engine::TouchPhase::Ended}});
    tapPhase_ = 2;
    settleFrames_ = kSettleFrames;
    return true;
  }
  if (tapPhase_ == 2) {
    // The counter starts at 3 on the lifting frame. The next two Updates wait at 2 and 1, and the
    // third reaches 0 and lets Update look at the result.
    if (--settleFrames_ > 0) return true;
    tapPhase_ = 0;
  }
  return false;
}

void RunWatcher::Report(GameLauncher& launcher) {
  const State s = launcher.state();
  if (!reported_ || s != lastState_) {
    reported_ = true;
    lastState_ = s;
    std::fprintf(stderr, "hearth run: splash: %s\n", StateName(s));
    // No tenth equals -1, so the first report of a new state is printed even at 0.
    lastDownloadReport_ = -1;
  }
  // A total of zero would make the division below meaningless.
  if (s == State::Downloading && launcher.downloadTotal() > 0) {
    // One line per tenth of the way, and the last one.
    const long long tenth =
        static_cast<long long>(static_cast<double>(launcher.downloadCurrent()) * 10 / launcher.downloadTotal());
    // 35 of 100 bytes gives tenth 3, and nothing more is printed until 40. A jump over several
    // tenths prints one line.
    if (tenth != lastDownloadReport_) {
      lastDownloadReport_ = tenth;
      std::fprintf(stderr, "hearth run: downloaded %llu of %.0f bytes (%s)\n",
                   static_cast<unsigned long long>(launcher.downloadCurrent()), launcher.downloadTotal(),
                   launcher.progressText().c_str());
    }
  }
}

void RunWatcher::Update() {
  // The scripts can ask to quit as well; their exit code is then left as it is.
  if (stopped_ || engine::Application::QuitRequested()) return;
  GameLauncher* launcher = GameLauncher::IsNull() ? nullptr : GameLauncher::Instance();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // Without an awaited event there is no time limit, and the frame limit ends the run. This comes
  // before the tap step, so a tap in progress does not delay it.
  if (until != Until::None && elapsed > timeoutSeconds) {
    return Stop(kRunTimeout, engine::Format("no {0} within {1} s (--timeout); the splash shows: {2}",
                                            until == Until::ScriptEvent ? untilEvent
                                            : until == Until::StartButton ? std::string("start-button")
                                                                          : std::string("main-awake"),
                                            timeoutSeconds, launcher ? StateName(launcher->state()) : "nothing"));
  }
  // While a tap is under way nothing else is examined, or the prompt still on screen would be
  // tapped again before its click has run.
  if (AdvanceTap()) return;

  LuaManager* host = LuaManager::IsNull() ? nullptr : LuaManager::Instance();
  if (host && host->state() == LuaManager::State::FailedStart) return Stop(kRunScriptsFailed, "the scripts' Main failed to start");
  const bool awake = host && host->state() == LuaManager::State::Running && host->bInitCompleted;
  if (until == Until::MainAwake && awake) return Stop(kRunOk, "");
  if (awake && tapAfterAwake && !tappedAfterAwake_ && (tapAfter.empty() || tapEventSeen_)) {
    // Set at once, so the --tap point is touched a single time although the condition stays true.
    tappedAfterAwake_ = true;
    tapAt_ = tapPoint;
    std::fprintf(stderr, "hearth run: tapping the screen at (%.0f, %.0f)\n", tapAt_.x, tapAt_.y);
    engine::Input::SetTouches({engine::Touch{0, tapAt_, {0, 0}, engine::TouchPhase::Began}});
    tapPhase_ = 1;
    return;
  }

  if (launcher && !linksChecked_) {
    // From the entry's second step on every hand-off of a real start is connected; each open one is an
    // error line.
    linksChecked_ = true;
    Game::MissingBootLinks();
  }
  if (launcher) Report(*launcher);

  if (HintView::IsOpen()) {
    const std::string content = HintView::lastContent();
    if (!autoTap) {
      // With an event awaited and no --auto, nobody answers the prompt, so the run ends now
      // instead of at the timeout. With neither, the prompt stays open and the run goes on.
      if (until != Until::None) return Stop(kRunWaitsForPlayer, "the boot waits at a prompt: " + content);
    } else {
      // Each popup is printed and counted once, however many taps its button takes.
      if (shownPopup_ != countedPopup_) {
        countedPopup_ = shownPopup_;
        std::fprintf(stderr, "hearth run: prompt \"%s\"\n", content.c_str());
        // The launcher's retry prompt, or the download queue's own one while it downloads.
        const bool retry = launcher && (launcher->state() == State::RetryPrompt || launcher->state() == State::Downloading);
        // The count goes up before the comparison, so retryConfirms prompts are confirmed and the
        // next one ends the run.
        if (retry && ++retriesConfirmed_ > retryConfirms)
          return Stop(kRunUpdateFailed, "the update keeps failing; the boot stops at the retry prompt: " + content);
      }
      Game::HintView* view = HintView::ViewOf(0);
      return BeginTap(view ? view->btnConfirm() : nullptr, shownPopup_, "prompt's confirm button");
    }
  } else if (launcher && launcher->state() == State::Ready) {
    // Comes before the tap: with --auto and --until start-button the run ends with the button
    // shown and not pressed.
    if (until == Until::StartButton) return Stop(kRunOk, "");
    if (autoTap) {
      // A missing updater gives a null button, which BeginTap reports as not on the screen.
      engine::Button* start = launcher->updater ? launcher->updater->StartBtn() : nullptr;
      return BeginTap(start, kStartButton, "start button");
    }
    if (until != Until::None) return Stop(kRunWaitsForPlayer, "the boot waits at the start button (give --auto)");
  }
}

}  // namespace hearth::app
