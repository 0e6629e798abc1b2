#pragma once
// Sits on an animated object and turns its animation events and timeline signals into script events,
// sounds and launcher calls. Clip events and timeline signals reach it by method name; the script
// event for a key is named by the object's instance id followed by the key.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/anim/animation_event.h"
#include "engine/core/component.h"

namespace engine {
class AudioClip;
}

namespace Common::Utils {

class AnimaitonKeyFrameEvents : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  // Key text to event name; made on first use, dropped when emptied and when the component goes.
  std::unique_ptr<std::map<std::string, std::string>> luaEventHander;

  // Null for a null key; otherwise stores and returns the key's event name (a key added again is
  // replaced).
  std::optional<std::string> AddEvent(const std::optional<std::string>& key);
  void ClearFLua(const std::string& key);
  void Event2Lua(const std::string& key);
  // A marker: clips name their key frames with it.
  void AddKeyFrameName(const std::string& /*name*/) {}
  void SetAnimatorAction(int action);
  void TL_End();
  void TL_Pause(bool pauseAll);
  void Evnet2CS(const std::string& key);
  void PlayAnimationSound(engine::AudioClip* clip);

  // What Evnet2CS("logo_end") calls: the launcher's splash sets it.
  static std::function<void()>& LogoEnded();

  bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace Common::Utils
