#pragma once
// A key-frame event: at `time` in a clip, the named method of the animated object's components runs.
#include <string>

namespace engine {

class SceneObject;

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

// A component that takes animation events by method name. Returns false for a name it has no
// method of, so the event can go on to other components.
struct AnimationEventReceiver {
  virtual ~AnimationEventReceiver() = default;
  virtual bool ReceiveAnimationEvent(const AnimationEvent& event) = 0;
};

// A second way to reach a method by name (the script binding installs one for registered classes):
// returns true when it found and called the method on one of the object's components.
using AnimationEventInvoker = bool (*)(SceneObject* target, const AnimationEvent& event);
void SetAnimationEventInvoker(AnimationEventInvoker invoker);

// Runs the event on the object's components; logs an error when none has the method.
void SendAnimationEvent(SceneObject* target, const AnimationEvent& event, const std::string& clipName);

}  // namespace engine
