/*
 * Dispatches animation events by function name to handlers that raise script events, drive the
 * animator or timeline, or run the launcher's logo hook. A script first registers a key with
 * AddEvent and listens for the name it returns; when the animation later fires Event2Lua with that
 * key, the stored name is sent. Keys nobody registered are sent as plain comma-separated commands.
 * The key map belongs to one component, while the logo hook is shared by all of them.
 */
#include "host/character/animaiton_key_frame_events.h"

#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/timeline.h"
#include "engine/assets/audio_clip.h"
#include "engine/core/format.h"
#include "engine/core/scene_object.h"
#include "host/platform/audio_manager.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {
namespace {

// With no script manager the event is dropped silently; nothing is queued for later.
template <typename... A>
void Send(const A&... values) {
  if (!LuaManager::IsNull()) LuaManager::Instance()->DispathcLuaEvent(values...);
}

}  // namespace

// One function for all components, built on first use and empty until assigned through the
// returned reference.
std::function<void()>& AnimaitonKeyFrameEvents::LogoEnded() {
  static std::function<void()> f;
  return f;
}

std::optional<std::string> AnimaitonKeyFrameEvents::AddEvent(const std::optional<std::string>& key) {
  // The instance id keeps objects that use the same key apart: id 42 with key "hit" gives "42hit".
  if (!key) return std::nullopt;
  if (!luaEventHander) luaEventHander = std::make_unique<std::map<std::string, std::string>>();
  std::string name = std::to_string(sceneObject()->GetInstanceID()) + *key;
  (*luaEventHander)[*key] = name;
  return name;
}

void AnimaitonKeyFrameEvents::ClearFLua(const std::string& key) {
  if (!luaEventHander) return;
  luaEventHander->erase(key);
  if (luaEventHander->empty()) luaEventHander.reset();
}

// A registered key sends its stored name with this component as the argument. Any other key sends
// its first comma part with the scene object and the list of parts, so listeners of the two kinds
// receive different arguments.
void AnimaitonKeyFrameEvents::Event2Lua(const std::string& key) {
  if (luaEventHander) {
    auto it = luaEventHander->find(key);
    if (it != luaEventHander->end()) {
      const std::string name = it->second;  // the map may change inside the script
      Send(name, this);
      return;
    }
  }
  // "hit,3,left" is sent as event "hit" with the parts {"hit", "3", "left"}; the name stays in the
  // list. An empty key still yields one empty part, so front() is valid.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = key.find(',', start);
    parts.push_back(key.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  Send(parts.front(), sceneObject(), parts);
}

void AnimaitonKeyFrameEvents::SetAnimatorAction(int action) {
  if (auto* a = sceneObject()->GetComponent<engine::Animator>()) a->SetInteger("Action", action);
}

void AnimaitonKeyFrameEvents::TL_End() { Send(std::string("CMD_END"), sceneObject()); }

// Takes effect only on an object with a timeline director. With pauseAll the speed becomes 0 and
// Pause is not called.
void AnimaitonKeyFrameEvents::TL_Pause(bool pauseAll) {
  auto* d = sceneObject()->GetComponent<engine::TimelineDirector>();
  if (!d) return;
  if (pauseAll) d->SetSpeed(0);
  else d->Pause();
}

void AnimaitonKeyFrameEvents::Evnet2CS(const std::string& key) {
  // The hook is tested first because calling an empty std::function throws.
  if (key == "logo_end" && LogoEnded()) LogoEnded()();
}

// Only the clip's name is used, to build the path: a clip named "step" plays
// "Assets/Res/Audio/step.ogg".
void AnimaitonKeyFrameEvents::PlayAnimationSound(engine::AudioClip* clip) {
  if (!clip) return;
  AudioManager::Instance()->PlaySound(engine::Format("Assets/Res/Audio/{0}.ogg", clip->name()), false, nullptr, nullptr);
}

// Each handler takes the event parameter that fits its type. TL_Pause accepts either a non-zero
// integer or the text "true". An unlisted name returns false, which tells the caller that nothing
// here handled it.
bool AnimaitonKeyFrameEvents::ReceiveAnimationEvent(const engine::AnimationEvent& e) {
  const std::string& f = e.functionName;
  if (f == "Event2Lua") Event2Lua(e.stringParameter);
  else if (f == "AddKeyFrameName") AddKeyFrameName(e.stringParameter);
  else if (f == "ClearFLua") ClearFLua(e.stringParameter);
  else if (f == "SetAnimatorAction") SetAnimatorAction(e.intParameter);
  else if (f == "TL_End") TL_End();
  else if (f == "TL_Pause") TL_Pause(e.intParameter != 0 || e.stringParameter == "true");
  else if (f == "Evnet2CS") Evnet2CS(e.stringParameter);
  else return false;
  return true;
}

void AnimaitonKeyFrameEvents::Start() {
  // The timeline's audio tracks follow the game's sound settings.
  if (auto* d = sceneObject()->GetComponent<engine::TimelineDirector>()) AudioManager::Instance()->AddTimelineAudioTrack(d);
}

void AnimaitonKeyFrameEvents::OnDestroy() { luaEventHander.reset(); }

}  // namespace Common::Utils
