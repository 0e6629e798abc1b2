#pragma once
// The per-frame scheduler: once initialised, drives the resource manager every frame.
#include <functional>

#include "host/common/global_singleton.h"

namespace Game {

class GameScheduler : public Common::Template::UGlobalSingleton<GameScheduler> {
 public:
  bool Initialize = false;

  void Init() override;
  void Update() override;
  void Reset();
  void OnApplicationQuit() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // Where the scheduler meets subsystems built on top of it: the device layer's Init, the resource
  // manager's per-frame update and reset, and the SDK manager's pause handler. Each subsystem installs
  // its own when it is created; until then the call is skipped.
  struct Links {
    std::function<void()> deviceInit;
    std::function<void()> resourcesUpdate;
    std::function<void()> resourcesReset;
    std::function<void(bool)> sdkPause;
  };
  static Links& links();
};

}  // namespace Game
