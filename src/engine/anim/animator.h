#pragma once
// A state machine over clips: states each hold a clip and a speed; integer parameters drive the
// transitions between them (a transition may also wait for its state's clip to end). The animator
// plays its current state through the object's clip animation component (added when missing), so
// clip events reach the object's components as with any clip. Transitions are checked at frame step 5,
// after clips advance; a state entered there starts from its first frame.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/component.h"

namespace engine {

class Animation;

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1;
};

struct AnimatorTransition {
  enum class Mode { Equals = 0, NotEqual = 1, Greater = 2, Less = 3 };
  std::string from;       // "*" for any state but the target itself
  std::string to;
  std::string parameter;  // empty: no condition
  Mode mode = Mode::Equals;
  int threshold = 0;
  bool exitTime = false;  // only once the state's clip has played to its end
};

class AnimatorController {
 public:
  std::string name;
  std::vector<std::pair<std::string, int>> parameters;  // names and default values
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // empty: the first state

  const AnimatorState* FindState(const std::string& name) const;
  // Every state's clip, in state order.
  std::vector<std::shared_ptr<AnimationClip>> clips() const;

  // From the JSON form (docs/animator.md); throws on a bad value, naming the place.
  static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j);
};

class Animator : public Behaviour {
 public:
  float speed = 1;

  const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
  void SetController(std::shared_ptr<AnimatorController> c);

  // False for a parameter the controller does not have.
  bool SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  bool HasParameter(const std::string& name) const;

  // Enters a state now, at a fraction of its clip; false for an unknown state.
  bool Play(const std::string& state, float normalizedTime = 0);
  const std::string& currentState() const { return current_; }
  float normalizedTime() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Checks the transitions and keeps the state's speed; frame step 5 for every enabled animator.
  void Advance();
  static void AdvanceAll();

 private:
  Animation* Player();
  bool Enter(const AnimatorState& state, float normalizedTime);
  bool Holds(const AnimatorTransition& t) const;
  bool ClipPlayedOut() const;
  std::shared_ptr<AnimatorController> controller_;
  std::vector<std::pair<std::string, int>> values_;
  std::string current_;
};

}  // namespace engine
