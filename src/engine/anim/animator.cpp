/*
 * Runs state machines that choose which clip an object's Animation component plays. A controller
 * holds the states, transitions and default parameter values; each Animator keeps its own copy of
 * the values and the name of its current state. Each frame AdvanceAll goes through the enabled
 * animators, and Advance enters the target of the first transition that Holds accepts. Enter
 * passes the clip to the component under the state's name, and that shared name is how the time
 * and end of the clip are read back later.
 */
#include "engine/core/json_number.h"
#include "engine/anim/animator.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/running_list.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Built on first use, so it is ready whatever the order in which static objects are set up.
RunningList<Animator>& Running() {
  static RunningList<Animator> list;
  return list;
}

const DefaultHook kAdvanceHook{FramePhase::Animate, HookRank::Animator, "animator", [] { Animator::AdvanceAll(); }};

// Names are case-sensitive. The message starts with "mode" so that FromJson can put the
// transition's place before it, as in "transitions[1].mode: ...".
AnimatorTransition::Mode ParseMode(const std::string& m) {
  if (m == "Equals") return AnimatorTransition::Mode::Equals;
  if (m == "NotEqual") return AnimatorTransition::Mode::NotEqual;
  if (m == "Greater") return AnimatorTransition::Mode::Greater;
  if (m == "Less") return AnimatorTransition::Mode::Less;
  throw std::runtime_error("mode: unknown \"" + m + "\"");
}

}  // namespace

// The first of several states with one name wins. The pointer goes into the states list, so adding
// or removing states can invalidate it.
const AnimatorState* AnimatorController::FindState(const std::string& n) const {
  for (auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

// States without a clip are skipped, so positions here need not match positions in the states
// list, and a clip shared by two states appears twice.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::clips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  for (auto& s : states)
    if (s.clip) out.push_back(s.clip);
  return out;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("animator: expected an object");
  auto c = std::make_shared<AnimatorController>();
  c->name = j.value("name", "");
  if (j.contains("parameters")) {
    if (!j["parameters"].is_object()) throw std::runtime_error("parameters: expected an object of integers");
    for (auto& [k, v] : j["parameters"].items()) {
      if (!v.is_number_integer()) throw std::runtime_error("parameters." + k + ": expected an integer");
      c->parameters.emplace_back(k, engine::JsonNumberOrThrow<int>(v));
    }
  }
  // States are read before transitions because each transition's ends are looked up among them.
  if (!j.contains("states") || !j["states"].is_array()) throw std::runtime_error("states: expected a list");
  for (size_t i = 0; i < j["states"].size(); ++i) {
    const auto& s = j["states"][i];
    const std::string where = "states[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) throw std::runtime_error(where + ".name: expected text");
    AnimatorState st;
    st.name = s["name"].get<std::string>();
    st.speed = s.value("speed", 1.f);
    if (s.contains("clip")) {
      try {
        st.clip = AnimationClip::FromJson(s["clip"]);
      } catch (const std::exception& e) {
        // Joins the two places into one, for example "states[2].clip.curves[0].keys: expected a
        // list of keys".
        throw std::runtime_error(where + ".clip." + e.what());
      }
      if (st.clip->name.empty()) st.clip->name = st.name;
    }
    c->states.push_back(std::move(st));
  }
  // The name is not checked here; Start falls back to the first state when it finds no match.
  c->defaultState = j.value("defaultState", "");
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) throw std::runtime_error("transitions: expected a list");
    for (size_t i = 0; i < j["transitions"].size(); ++i) {
      const auto& t = j["transitions"][i];
      const std::string where = "transitions[" + std::to_string(i) + "]";
      if (!t.is_object()) throw std::runtime_error(where + ": expected an object");
      AnimatorTransition tr;
      tr.from = t.value("from", "*");
      tr.to = t.value("to", "");
      // Advance dereferences the target without a null check and relies on this one, so a
      // controller put together in code must also name existing states.
      if (!c->FindState(tr.to)) throw std::runtime_error(where + ".to: no state \"" + tr.to + "\"");
      if (tr.from != "*" && !c->FindState(tr.from)) throw std::runtime_error(where + ".from: no state \"" + tr.from + "\"");
      tr.parameter = t.value("parameter", "");
      try {
        tr.mode = ParseMode(t.value("mode", "Equals"));
      } catch (const std::exception& e) {
        throw std::runtime_error(where + "." + e.what());
      }
      tr.threshold = t.value("threshold", 0);
      tr.exitTime = t.value("exitTime", false);
      c->transitions.push_back(std::move(tr));
    }
  }
  return c;
}

// Copying the defaults lets animators share a controller without sharing values. With no current
// state, Advance does nothing until Start or Play enters one.
void Animator::SetController(std::shared_ptr<AnimatorController> c) {
  controller_ = std::move(c);
  values_ = controller_ ? controller_->parameters : decltype(values_){};
  current_.clear();
}

bool Animator::HasParameter(const std::string& n) const {
  return std::any_of(values_.begin(), values_.end(), [&](auto& p) { return p.first == n; });
}

bool Animator::SetInteger(const std::string& n, int value) {
  for (auto& p : values_)
    if (p.first == n) {
      p.second = value;
      return true;
    }
  return false;
}

// An unknown name also reads as 0; HasParameter tells the two cases apart.
int Animator::GetInteger(const std::string& n) const {
  for (auto& p : values_)
    if (p.first == n) return p.second;
  return 0;
}

Animation* Animator::Player() {
  auto* a = sceneObject()->GetComponent<Animation>();
  if (!a) {
    a = sceneObject()->AddComponent<Animation>();
    // Otherwise the new component could start a default clip of its own; a component that was
    // already there keeps its setting.
    a->playAutomatically = false;
  }
  return a;
}

bool Animator::Enter(const AnimatorState& state, float normalizedTime) {
  current_ = state.name;
  // A state without a clip leaves the component untouched, so a clip that was playing goes on.
  if (!state.clip) return true;
  Animation* a = Player();
  if (!a->GetState(state.name) || a->GetClip(state.name) != state.clip) a->AddClip(state.clip, state.name);
  auto s = a->GetState(state.name);
  s->speed = state.speed * speed;
  // The time is set before Play because Play continues from the current time. At 0.5 a clip of 2
  // seconds starts at 1, and events before that do not run. Sample then shows the pose at once
  // instead of at the next advance.
  s->SetNormalizedTime(normalizedTime);
  a->Play(state.name);
  a->Sample();
  return true;
}

bool Animator::Play(const std::string& state, float normalizedTime) {
  const AnimatorState* s = controller_ ? controller_->FindState(state) : nullptr;
  return s && Enter(*s, normalizedTime);
}

float Animator::normalizedTime() const {
  auto* a = sceneObject()->GetComponent<Animation>();
  auto s = a && !current_.empty() ? a->GetState(current_) : nullptr;
  return s ? s->normalizedTime() : 0;
}

// A clip played once stops and rewinds at its end; a looping one counts its time on past its length.
bool Animator::ClipPlayedOut() const {
  auto* a = sceneObject()->GetComponent<Animation>();
  auto s = a ? a->GetState(current_) : nullptr;
  // A state with no clip state in the component counts as played out, so exitTime does not hold it
  // back. A looping clip of 2 seconds at time 2.5 gives 1.25 and also passes.
  return !s || !s->enabled() || s->normalizedTime() >= 1;
}

bool Animator::Holds(const AnimatorTransition& t) const {
  // A "*" transition is refused while its target is current, or it would restart that state every
  // frame as long as its condition held. A named from may equal the target, which restarts the
  // state on purpose.
  if (t.from != "*" ? t.from != current_ : t.to == current_) return false;
  if (t.exitTime && !ClipPlayedOut()) return false;
  // With no parameter, exitTime alone decides; a transition with neither never fires.
  if (t.parameter.empty()) return t.exitTime;
  const int v = GetInteger(t.parameter);
  switch (t.mode) {
    case AnimatorTransition::Mode::Equals: return v == t.threshold;
    case AnimatorTransition::Mode::NotEqual: return v != t.threshold;
    case AnimatorTransition::Mode::Greater: return v > t.threshold;
    case AnimatorTransition::Mode::Less: return v < t.threshold;
  }
  return false;
}

void Animator::Start() {
  // A state entered through Play before Start is kept.
  if (!controller_ || !current_.empty() || controller_->states.empty()) return;
  const AnimatorState* s = controller_->FindState(controller_->defaultState);
  Enter(s ? *s : controller_->states.front(), 0);
}

void Animator::Advance() {
  if (!controller_ || current_.empty()) return;
  // List order is priority: the first transition that holds wins. Parameters are not reset by it,
  // so a value that stays set can carry the machine through one further state each frame.
  for (auto& t : controller_->transitions)
    if (Holds(t)) {
      Enter(*controller_->FindState(t.to), 0);
      return;  // one transition a frame
    }
  // The animator's speed follows changes made after the state was entered.
  if (const AnimatorState* st = controller_->FindState(current_); st && st->clip)
    if (auto* a = sceneObject()->GetComponent<Animation>())
      if (auto s = a->GetState(current_)) s->speed = st->speed * speed;
}

void Animator::OnEnable() {
  Running().Add(this);
}
void Animator::OnDisable() { Running().Remove(this); }
// Leaving on destruction as well keeps AdvanceAll from reaching an animator that is gone.
void Animator::OnDestroy() { Running().Remove(this); }

void Animator::AdvanceAll() {
  Running().ForEach([](Animator& item) { item.Advance(); });
}

}  // namespace engine
