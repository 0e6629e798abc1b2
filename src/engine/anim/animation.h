#pragma once
// The clip animation component: named clip states on one object, played one at a time, advanced at
// frame step 5 by the scaled frame time. Key-frame events run after the pose of their frame is set.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animated_target.h"
#include "engine/core/component.h"

namespace engine {

class Animation;
class Transform;

// One clip as played by one animation: its time, speed and wrap mode.
class AnimationState {
 public:
  const std::string& name() const { return name_; }
  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  float length() const { return clip_ ? clip_->length() : 0; }
  float time() const { return time_; }
  // Jumps: events between the old and the new time do not run.
  void SetTime(float t);
  float normalizedTime() const { return length() > 0 ? time_ / length() : 0; }
  void SetNormalizedTime(float t) { SetTime(t * length()); }
  float speed = 1;
  float weight = 1;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Default takes the clip's own mode.
  WrapMode wrapMode = WrapMode::Default;
  WrapMode EffectiveWrapMode() const;

 private:
  friend class Animation;
  // A property group of the clip bound to its target on the animated object.
  struct Target {
    AnimatedProperty property;
    std::string path;
    const AnimationCurve* channels[4] = {nullptr, nullptr, nullptr, nullptr};
    const SpriteBinding* sprite = nullptr;
    Ref<SceneObject> object;
    Ref<Component> component;  // transform, or the colour/alpha/sprite target
    ColorAccess color;
    AlphaAccess alpha;
    SpriteAccess spriteAccess;
    const std::string* lastSprite = nullptr;
  };
  std::string name_;
  std::shared_ptr<AnimationClip> clip_;
  float time_ = 0;
  bool enabled_ = false;
  bool fresh_ = true;  // the next advance also runs the events at its starting time
  std::vector<Target> targets_;
  bool bound_ = false;
};

class Animation : public Behaviour {
 public:
  // The default clip, played by Play() and at start when playAutomatically is set.
  std::shared_ptr<AnimationClip> clip;
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;

  // Clips from templates: the default clip is the first one unless `clip` names another.
  void SetClips(const std::vector<std::shared_ptr<AnimationClip>>& clips);
  std::vector<std::shared_ptr<AnimationClip>> clips() const;

  // Plays the default clip, or the named one, from its current time, stopping the others.
  bool Play();
  bool Play(const std::string& name);
  // Same as Play: clips are not blended.
  bool CrossFade(const std::string& name, float fadeLength = 0.3f);
  // Stops all states (or the named one) and rewinds them to 0; the pose stays.
  void Stop();
  void Stop(const std::string& name);
  void Rewind();
  void Rewind(const std::string& name);
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  // Applies every enabled state at its current time, now.
  void Sample();

  // Adds a clip under a name; a state of that name is replaced.
  void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
  void RemoveClip(const std::string& name);
  std::shared_ptr<AnimationClip> GetClip(const std::string& name) const;
  std::shared_ptr<AnimationState> GetState(const std::string& name) const;
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  const std::vector<std::shared_ptr<AnimationState>>& states() const { return states_; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Advances this animation by dt seconds.
  void Advance(float dt);
  // Frame step 5 for every enabled animation, in the order they were enabled.
  static void AdvanceAll(float dt);

 private:
  std::shared_ptr<AnimationState> StateFor(const std::shared_ptr<AnimationClip>& clip);
  void Bind(AnimationState& state);
  void Apply(AnimationState& state, float localTime);
  // Runs the events crossed moving from `from` to `to`; false when this animation went away.
  bool RunEvents(AnimationState& state, float from, float to);
  std::vector<std::shared_ptr<AnimationState>> states_;
};

}  // namespace engine
