/*
 * Delivers a clip event in two stages: first to the target's components that implement the
 * receiver interface, then, if none took it, to the installed invoker. A standard exception is
 * logged and counts as received, so it does not stop later receivers or add a missing-receiver
 * error.
 */
#include "engine/anim/animation_event.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {
AnimationEventInvoker g_invoker = nullptr;
}

void SetAnimationEventInvoker(AnimationEventInvoker invoker) { g_invoker = invoker; }

void SendAnimationEvent(SceneObject* target, const AnimationEvent& event, const std::string& clipName) {
  if (!target) return;
  bool received = false;
  // By index with weak handles: a receiver may add or destroy components.
  std::vector<Ref<Component>> receivers;
  for (auto& c : target->components())
    if (dynamic_cast<AnimationEventReceiver*>(c.get()) && !c->destroyRequested()) receivers.emplace_back(c.get());
  for (auto& r : receivers) {
    Component* c = r.get();
    // The handle is empty when an earlier receiver's call deleted this component.
    if (!c) continue;
    try {
      // The loop goes on after a success, so several components can receive the same event.
      if (dynamic_cast<AnimationEventReceiver*>(c)->ReceiveAnimationEvent(event)) received = true;
    } catch (const std::exception& e) {
      Log::Exception(e.what());
      received = true;
    }
  }
  if (!received && g_invoker) {
    try {
      received = g_invoker(target, event);
    } catch (const std::exception& e) {
      Log::Exception(e.what());
      received = true;
    }
  }
  if (!received)
    Log::ErrorFormat("AnimationEvent '{0}' on animation '{1}' of object '{2}' has no receiver: no component has a method named '{0}'",
                     event.functionName, clipName, target->name());
}

}  // namespace engine
