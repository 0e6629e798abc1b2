#pragma once
// The scripts' clip-animation helpers: start clips from key frames and arrange script events at their
// ends, add clips and key-frame events, reset and rewind, read states and animator clip lengths.
#include <memory>
#include <optional>
#include <string>

namespace engine {
class SceneObject;
class Animation;
class AnimationClip;
class AnimationState;
class Animator;
}  // namespace engine

namespace Common::Utils {

class AnimationUtil {
 public:
  static engine::Animation* AddAniComp(engine::SceneObject* go, bool isAutoPlay);
  // Plays `name` from the key frame `keyFrameName`; the event name the scripts wait for, or null.
  static std::optional<std::string> Play(engine::Animation* anim, const std::string& name, bool cmd, float speed,
                                         const std::optional<std::string>& keyFrameName);
  static std::optional<std::string> GotoAndPlay(engine::Animation* anim, const std::string& name,
                                                const std::optional<std::string>& keyFrameName, bool cb);
  static std::optional<std::string> GotoAndStop(engine::Animation* anim, const std::string& name,
                                                const std::optional<std::string>& keyFrameName, bool cb);
  static void AddAniToAnimations(engine::Animation* anim, std::shared_ptr<engine::AnimationClip> newAni,
                                 const std::string& newName);
  static std::optional<std::string> AddKeyFrameEvent(engine::SceneObject* obj, const std::optional<std::string>& key);
  static void Reset(engine::Animation* anim, const std::string& name);
  static void RewindAnimation(engine::Animation* anim, const std::string& name);
  // The first clip state's name; "" and false without one.
  static bool GetFirstClipName(engine::Animation* anim, std::string& name);
  static std::shared_ptr<engine::AnimationState> GetAnimationState(engine::Animation* anim, const std::string& name);
  static float GetAnimatorLength(engine::Animator* animator, const std::optional<std::string>& name);
};

}  // namespace Common::Utils
