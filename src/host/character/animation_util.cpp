/*
 * Starts and poses clips for scripts and arranges the script event that tells them a clip has
 * reached its end or start. Play does the main work, and GotoAndPlay and GotoAndStop are Play at
 * speed 1 and 0. The event names come from the AnimaitonKeyFrameEvents component on the animated
 * object, which Play adds when it needs one. Clips are shared between objects, so an event added
 * to a clip stays there for later calls.
 */
#include "host/character/animation_util.h"

#include <stdexcept>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "host/character/animaiton_key_frame_events.h"

namespace Common::Utils {
namespace {

// These serve both as keys in the component's map and as the Event2Lua parameter that a clip's own
// events may carry.
constexpr const char* kEndKey = "_anim_end_callback";
constexpr const char* kStartKey = "_anim_start_callback";

// Turns a nil Animation into an error naming the operation, and returns the pointer so that calls
// can be chained on it.
engine::Animation* Need(engine::Animation* anim, const char* op) {
  if (!anim) throw std::runtime_error(std::string("AnimationUtil.") + op + ": anim is nil");
  return anim;
}

AnimaitonKeyFrameEvents* EventsOf(engine::SceneObject* o) {
  auto* e = o->GetComponent<AnimaitonKeyFrameEvents>();
  return e ? e : o->AddComponent<AnimaitonKeyFrameEvents>();
}

}  // namespace

// Returns null when the object already has an Animation, and then leaves its playAutomatically as
// it was. The event receiver is added only together with a new Animation.
engine::Animation* AnimationUtil::AddAniComp(engine::SceneObject* go, bool isAutoPlay) {
  if (!go) throw std::runtime_error("AnimationUtil.AddAniComp: go is nil");
  if (go->GetComponent<engine::Animation>()) return nullptr;
  auto* anim = go->AddComponent<engine::Animation>();
  anim->playAutomatically = isAutoPlay;
  go->AddComponent<AnimaitonKeyFrameEvents>();
  return anim;
}

std::optional<std::string> AnimationUtil::Play(engine::Animation* anim, const std::string& name, bool cmd, float speed,
                                               const std::optional<std::string>& keyFrameName) {
  Need(anim, "Play");
  auto state = anim->GetState(name);
  if (!state) {
    engine::Log::ErrorFormat("object {0} Animation {1} not exist!", anim->sceneObject()->name(), name);
    return std::nullopt;
  }
  // Forward play waits for the clip's end; zero or negative speed waits for its start.
  const std::string key = speed > 0 ? kEndKey : kStartKey;
  const auto& clip = state->clip();
  float start = 0;
  bool authored = false;
  // One pass finds the start time and whether the clip already carries the end or start event.
  // Without a matching marker play starts at 0; with several, the last one listed wins.
  for (const auto& e : clip->events()) {
    if (e.functionName == "AddKeyFrameName" && keyFrameName && e.stringParameter == *keyFrameName) start = e.time;
    if (e.functionName == "Event2Lua" && e.stringParameter == key) authored = true;
  }
  state->speed = speed;
  anim->Play(name);
  // Set after Play, so the marker's time is the one that stands.
  state->SetTime(start);
  if (!authored && !cmd) return std::nullopt;
  // Reached without cmd too when the clip has its own event, so that the object has a component to
  // receive it.
  AnimaitonKeyFrameEvents* events = EventsOf(anim->sceneObject());
  if (!cmd) return std::nullopt;
  std::optional<std::string> eventName = events->AddEvent(key);
  // The clip's own event carries the bare key, which Event2Lua now maps to this object's name.
  if (authored) return eventName;
  // One event per clip and event name: the clip is shared, so adding it on every call would send the
  // script event once more each time, and to every object playing the clip.
  const float at = speed > 0 ? clip->length() : 0;
  // For object 42 and a 1.5 s clip at speed 1, the event "42_anim_end_callback" sits at 1.5. The
  // next such call computes the same time and finds it, so the exact float comparison works.
  bool present = false;
  for (const auto& e : clip->events())
    present = present || (e.functionName == "Event2Lua" && e.stringParameter == *eventName && e.time == at);
  if (!present) {
    engine::AnimationEvent e;
    e.functionName = "Event2Lua";
    e.stringParameter = *eventName;
    e.time = at;
    clip->AddEvent(e);
  }
  return eventName;
}

std::optional<std::string> AnimationUtil::GotoAndPlay(engine::Animation* anim, const std::string& name,
                                                      const std::optional<std::string>& keyFrameName, bool cb) {
  return Play(anim, name, cb, 1, keyFrameName);
}

// Speed 0 is not above 0, so with cb set the returned name is the one for the start key.
std::optional<std::string> AnimationUtil::GotoAndStop(engine::Animation* anim, const std::string& name,
                                                      const std::optional<std::string>& keyFrameName, bool cb) {
  return Play(anim, name, cb, 0, keyFrameName);
}

void AnimationUtil::AddAniToAnimations(engine::Animation* anim, std::shared_ptr<engine::AnimationClip> newAni,
                                       const std::string& newName) {
  Need(anim, "AddAniToAnimations");
  if (!newAni) throw std::runtime_error("AnimationUtil.AddAniToAnimations: newAni is nil");
  // A name already in use keeps its clip, and the new one is ignored.
  if (!anim->GetClip(newName)) anim->AddClip(std::move(newAni), newName);
}

// Only registers the key on the object. No clip is changed, so the event is sent once something
// fires Event2Lua with this key.
std::optional<std::string> AnimationUtil::AddKeyFrameEvent(engine::SceneObject* obj, const std::optional<std::string>& key) {
  if (!obj || !key) {
    engine::Log::Error("AddKeyFrameEvent every parms canot be nil!");
    return std::nullopt;
  }
  return EventsOf(obj)->AddEvent(key);
}

void AnimationUtil::Reset(engine::Animation* anim, const std::string& name) {
  auto state = Need(anim, "Reset")->GetState(name);
  if (!state) {
    engine::Log::ErrorFormat("Animation {0} not exist!", name);
    return;
  }
  // The state is enabled just for the sample that applies the pose at time 0. It ends up disabled
  // even if it was playing before.
  state->SetEnabled(true);
  state->SetTime(0);
  anim->Sample();
  state->SetEnabled(false);
}

void AnimationUtil::RewindAnimation(engine::Animation* anim, const std::string& name) {
  Need(anim, "RewindAnimation")->Rewind(name);
  anim->Play(name);
  // Sampling comes before Stop, while the clip is still playing, so the rewound pose is applied.
  anim->Sample();
  anim->Stop(name);
}

bool AnimationUtil::GetFirstClipName(engine::Animation* anim, std::string& name) {
  Need(anim, "GetFirstClipName");
  name = anim->states().empty() ? "" : anim->states().front()->name();
  return !anim->states().empty();
}

std::shared_ptr<engine::AnimationState> AnimationUtil::GetAnimationState(engine::Animation* anim, const std::string& name) {
  return Need(anim, "GetAnimationState")->GetState(name);
}

// Matches the clip's own name, and the first match wins. The result is 0 for a missing animator,
// name, controller or clip alike.
float AnimationUtil::GetAnimatorLength(engine::Animator* animator, const std::optional<std::string>& name) {
  if (!animator || !name) return 0;
  const auto clips = animator->controller() ? animator->controller()->clips()
                                            : std::vector<std::shared_ptr<engine::AnimationClip>>{};
  engine::Log::InfoFormat("GetAnimatorLength {0} clips", clips.size());
  for (const auto& c : clips)
    if (c->name == *name) return c->length();
  return 0;
}

}  // namespace Common::Utils
