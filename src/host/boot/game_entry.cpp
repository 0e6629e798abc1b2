/*
 * Runs the start-up of the first scene: Awake switches the engine's reporting flags, then Start
 * hands the StartUp coroutine to the world's task runner. StartUp works in two steps a frame
 * apart, the screen fitting first and the log filter and launcher second. Later layers are reached
 * through the callbacks in links(), so these must be set before the second step; an empty one is
 * logged as an error. StartNextStep is a separate static entry that runs the SDK start and then
 * the update check.
 */
#include "host/boot/game_entry.h"

#include "engine/assets/template.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "host/common/game_define.h"

// The function-local static is built on first use, so callbacks can be connected from any other
// static initialiser without depending on its order.
GameEntry::Links& GameEntry::links() {
  static Links l;
  return l;
}

GameEntry::EngineReporting& GameEntry::reporting() {
  static EngineReporting r;
  return r;
}

void GameEntry::Awake() {
  EngineReporting& r = reporting();
  r.analyticsEnabled = false;
  r.deviceStatsEnabled = false;
  r.initializeOnStartup = false;
  r.limitUserTracking = false;
  r.performanceReporting = false;
  engine::Log::InfoFormat("country: {0}", engine::Device::regionName());
}

void GameEntry::Start() { engine::World::Current().tasks().Start(this, StartUp()); }

engine::Task GameEntry::StartUp() {
  // First step: fit the UI to the screen.
  engine::SceneObject* canvas = Game::GameDefine::UICanvas();
  if (canvas) {
    engine::Transform* content = canvas->transform()->FindDeep("UIContent");
    // Stays null when the canvas has no "UIContent" or its transform is not a UiRect, so readers
    // must test it.
    fullScreenRect = content ? dynamic_cast<engine::UiRect*>(content) : nullptr;
    engine::Transform* notch = canvas->transform()->FindDeep("NotchFit");
    // Without the rectangle the fitting is skipped.
    if (auto* rect = notch ? dynamic_cast<engine::UiRect*>(notch) : nullptr) FixScreenMatching(rect);
    AdjustMatchWidthOrHeight(canvas);
  }
  engine::Screen::SetNeverSleep(true);
  co_await engine::NextFrame();

  // Second step: the debug switch decides what the log lets through; then the launcher.
  const bool cheat = Game::GameDefine::VersionInfo::IsCheat();
  engine::Log::SetFilter(cheat ? engine::LogType::Log : engine::LogType::Error);
  if (cheat) {
    // The in-game log viewer is optional: a package without its template simply has none.
    std::string missing;
    if (auto tpl = engine::Resources::LoadTemplate("Prefabs/Reporter", missing)) engine::Template::Instantiate(*tpl, nullptr, missing);
  }
  if (links().createLauncher) {
    // The splash step runs only once the launcher reports that it exists.
    if (links().createLauncher()) {
      if (links().splashGameAuth) links().splashGameAuth();
      else engine::Log::Error("GameEntry: no splash is connected; the start button may show too early");
    }
  } else {
    engine::Log::Error("GameEntry: no launcher is connected; start-up ends here");
  }
  co_await engine::NextFrame();
}

void GameEntry::FixScreenMatching(engine::UiRect* canvas) {
  if (!canvas) return;
  const float W = static_cast<float>(engine::Screen::width());
  const float H = static_cast<float>(engine::Screen::height());
  const engine::Rect safe = engine::Screen::safeArea();
  // The bottom edge stays at the bottom of the screen whatever the safe area's y.
  canvas->SetAnchorMin(engine::Vector2(safe.x / W, 0));
  // Anchors are fractions of the screen: with H 2400, y 100 and height 2200 the top anchor is 2300
  // / 2400, about 0.958.
  canvas->SetAnchorMax(engine::Vector2((safe.x + safe.width) / W, (safe.y + safe.height) / H));
  notchFitRect = canvas;
}

void GameEntry::AdjustMatchWidthOrHeight(engine::SceneObject* uiCanvas) {
  if (!uiCanvas) return;
  auto* scaler = uiCanvas->GetComponent<engine::CanvasScaler>();
  if (!scaler) return;
  const double ratio = static_cast<double>(engine::Screen::width()) / static_cast<double>(engine::Screen::height());
  // A 1080x1920 screen gives 0.5625 and gets 0; a 1536x2048 one gives 0.75 and gets 1.
  scaler->matchWidthOrHeight = ratio >= 0.57 ? 1.f : 0.f;
}

void GameEntry::InitGame(const std::string&) {}

// The SDK goes first; if it is not connected, the update check still runs.
void GameEntry::StartNextStep() {
  if (links().initSdk) links().initSdk();
  else engine::Log::Error("GameEntry: no SDK manager is connected");
  if (links().checkUpdate) links().checkUpdate();
  else engine::Log::Error("GameEntry: no launcher is connected; the update check does not run");
}
