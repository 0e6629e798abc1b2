#pragma once
// The entry component of the first scene: fits the UI to the screen, applies the debug switch and
// hands over to the launcher.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/task.h"
#include "engine/ui/ui_rect.h"

namespace engine {
class SceneObject;
}

class GameEntry : public engine::Behaviour {
 public:
  // Rectangles scripts read: fitted to the safe area, and the canvas's "UIContent".
  static inline engine::Ref<engine::UiRect> notchFitRect;
  static inline engine::Ref<engine::UiRect> fullScreenRect;

  void Awake() override;
  void Start() override;

  static void FixScreenMatching(engine::UiRect* canvas);
  static void AdjustMatchWidthOrHeight(engine::SceneObject* uiCanvas);
  void InitGame(const std::string& msg);
  static void StartNextStep();

  // Where the entry meets what is built on it: the launcher (created in the second step; it returns
  // whether it exists), the splash's GameAuth, the SDK manager's InitSDK and the launcher's CheckUpdate.
  struct Links {
    std::function<bool()> createLauncher;
    std::function<void()> splashGameAuth;
    std::function<void()> initSdk;
    std::function<void()> checkUpdate;
  };
  static Links& links();

  // Flags of the engine's own analytics and performance reporting, which the entry switches off.
  struct EngineReporting {
    bool analyticsEnabled = true;
    bool deviceStatsEnabled = true;
    bool initializeOnStartup = true;
    bool limitUserTracking = true;
    bool performanceReporting = true;
  };
  static EngineReporting& reporting();

 private:
  engine::Task StartUp();
};
