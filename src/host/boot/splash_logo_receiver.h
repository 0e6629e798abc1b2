#pragma once
// Sits on the splash's logo animation: its key-frame event Evnet2CS("logo_end") tells the splash that
// the logo has ended.
#include <functional>

#include "engine/anim/animation_event.h"
#include "engine/core/component.h"

namespace Game {

class SplashLogoReceiver : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  std::function<void()> onLogoEnd;
  bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override {
    if (event.functionName != "Evnet2CS") return false;
    if (event.stringParameter == "logo_end" && onLogoEnd) onLogoEnd();
    return true;
  }
};

}  // namespace Game
