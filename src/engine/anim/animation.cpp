/*
 * Plays keyframe clips on an object and its children. Enabled components sit in one shared list,
 * which a frame hook walks; Advance moves the time of enabled states, writes the pose through
 * Apply, then runs the events passed on the way. Apply uses targets that Bind resolved from the
 * clip's paths, kept until a Play asks for a new binding. State time grows unwrapped except under
 * Once: LocalTime folds it into the clip for the pose, and ForEachSegment cuts the same step into
 * cycles for the events. Event handlers may change or destroy the animation, so state is checked
 * again after them.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/running_list.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

RunningList<Animation>& Playing() {
  static RunningList<Animation> list;
  return list;
}

const DefaultHook kAdvanceHook{FramePhase::Animate, HookRank::Animation, "animation", [] { Animation::AdvanceAll(Time::frameTime()); }};

bool IsClampMode(WrapMode m) { return m != WrapMode::Loop && m != WrapMode::PingPong; }

// Folds an unwrapped time into the clip. With a length of 2, time 5 gives 1 under Loop; under
// PingPong time 3 also gives 1, on the way back. Loop maps exactly 2 to 0, the first pose. A
// negative time counts back from the end: -0.5 gives 1.5 under Loop.
float LocalTime(float t, float len, WrapMode mode) {
  if (len <= 0) return 0;
  if (IsClampMode(mode)) return std::clamp(t, 0.f, len);
  if (mode == WrapMode::Loop) {
    float l = std::fmod(t, len);
    return l < 0 ? l + len : l;
  }
  float p = std::fmod(t, 2 * len);
  if (p < 0) p += 2 * len;
  return p <= len ? p : 2 * len - p;
}

}  // namespace

// ---------------------------------------------------------------- state

void AnimationState::SetTime(float t) {
  time_ = t;
  // Marks the start of the next step as not yet run, so an event exactly at t fires; otherwise a
  // step leaves out its own start.
  fresh_ = true;
}

void AnimationState::SetEnabled(bool on) {
  // Only a real switch from off to on is a fresh start. Enabling a running state again must not
  // repeat an event at its current time.
  if (on && !enabled_) fresh_ = true;
  enabled_ = on;
}

WrapMode AnimationState::EffectiveWrapMode() const {
  // The state's own mode wins, then the clip's, then Once, so callers never see Default.
  if (wrapMode != WrapMode::Default) return wrapMode;
  WrapMode m = clip_ ? clip_->wrapMode : WrapMode::Once;
  return m == WrapMode::Default ? WrapMode::Once : m;
}

// ---------------------------------------------------------------- component

void Animation::SetClips(const std::vector<std::shared_ptr<AnimationClip>>& list) {
  states_.clear();
  for (auto& c : list)
    if (c) AddClip(c, c->name);
  if (!clip && !list.empty()) clip = list.front();
}

std::vector<std::shared_ptr<AnimationClip>> Animation::clips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  for (auto& s : states_) out.push_back(s->clip_);
  return out;
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
  if (!c) return;
  auto state = std::make_shared<AnimationState>();
  state->name_ = name;
  state->clip_ = std::move(c);
  for (auto& s : states_)
    if (s->name_ == name) {
      // A clip added under a used name takes the old state's place with a new state: time, speed
      // and wrap mode start over, and it is not playing. Anyone still holding the old state holds
      // one that is no longer advanced.
      s = state;
      return;
    }
  states_.push_back(std::move(state));
}

void Animation::RemoveClip(const std::string& name) {
  std::erase_if(states_, [&](const auto& s) { return s->name_ == name; });
}

std::shared_ptr<AnimationClip> Animation::GetClip(const std::string& name) const {
  auto s = GetState(name);
  return s ? s->clip_ : nullptr;
}

std::shared_ptr<AnimationState> Animation::GetState(const std::string& name) const {
  for (auto& s : states_)
    if (s->name_ == name) return s;
  return nullptr;
}

std::shared_ptr<AnimationState> Animation::StateFor(const std::shared_ptr<AnimationClip>& c) {
  // Compared by clip, not by name, so a clip that was added under another name is found and Play
  // goes on with that name.
  for (auto& s : states_)
    if (s->clip_ == c) return s;
  AddClip(c, c->name);
  return states_.back();
}

bool Animation::Play() {
  if (!clip) return false;
  return Play(StateFor(clip)->name_);
}

bool Animation::Play(const std::string& name) {
  auto state = GetState(name);
  if (!state) {
    Log::ErrorFormat("Animation '{0}' of object '{1}' has no clip named '{0}'", name,
                     sceneObject() ? sceneObject()->name() : std::string());
    return false;
  }
  // Play leaves a single state running. States enabled directly can run side by side; they are
  // then applied in list order, and the later one wins on a shared property.
  for (auto& s : states_)
    if (s != state && s->enabled_) {
      s->enabled_ = false;
      s->time_ = 0;
    }
  // The component's mode is copied into the state and stays there, so changing it later does not
  // affect a state that already took one.
  if (wrapMode != WrapMode::Default && state->wrapMode == WrapMode::Default) state->wrapMode = wrapMode;
  state->bound_ = false;  // the object's tree may have changed since the last play
  // The time is not reset: playing a clip that is already running lets it go on from where it is.
  state->SetEnabled(true);
  return true;
}

// The fade length is ignored: the switch is immediate, without blending.
bool Animation::CrossFade(const std::string& name, float) { return Play(name); }

void Animation::Stop() {
  for (auto& s : states_) {
    s->enabled_ = false;
    s->time_ = 0;
  }
}

void Animation::Stop(const std::string& name) {
  if (auto s = GetState(name)) {
    s->enabled_ = false;
    s->time_ = 0;
  }
}

void Animation::Rewind() {
  for (auto& s : states_) s->SetTime(0);
}

void Animation::Rewind(const std::string& name) {
  if (auto s = GetState(name)) s->SetTime(0);
}

bool Animation::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

bool Animation::IsPlaying(const std::string& name) const {
  auto s = GetState(name);
  return s && s->enabled_;
}

// Writes the pose for the current times only; no time passes and no events run.
void Animation::Sample() {
  for (auto& s : states_)
    if (s->enabled_) Apply(*s, LocalTime(s->time_, s->length(), s->EffectiveWrapMode()));
}

void Animation::Start() {
  if (playAutomatically && clip) Play();
}

void Animation::OnEnable() {
  // The list holds enabled components whether or not a clip is playing; Advance passes over states
  // that are off.
  Playing().Add(this);
}

void Animation::OnDisable() { Playing().Remove(this); }
void Animation::OnDestroy() { Playing().Remove(this); }

void Animation::AdvanceAll(float dt) {
  Playing().ForEach([&](Animation& item) { item.Advance(dt); });
}

// ---------------------------------------------------------------- binding and applying

void Animation::Bind(AnimationState& state) {
  state.targets_.clear();
  // Set before the lookups, so a missing child or component is logged at binding and not again
  // every frame. The next Play tries again.
  state.bound_ = true;
  if (!state.clip_ || !sceneObject()) return;
  auto resolve = [&](const std::string& path) -> SceneObject* {
    if (path.empty()) return sceneObject();
    Transform* t = transform()->Find(path);
    if (!t) {
      Log::ErrorFormat("Animation '{0}' of object '{1}': no child at path '{2}'", state.name_, sceneObject()->name(), path);
      return nullptr;
    }
    return t->sceneObject();
  };
  auto targetFor = [&](const std::string& path, AnimatedProperty property) -> AnimationState::Target* {
    // Curves with the same path and property share one target, so x, y and z are written together
    // in one call.
    for (auto& t : state.targets_)
      if (t.path == path && t.property == property) return &t;
    SceneObject* o = resolve(path);
    if (!o) return nullptr;
    AnimationState::Target t{};
    t.property = property;
    t.path = path;
    t.object = Ref<SceneObject>(o);
    bool ok = true;
    const char* what = "";
    switch (property) {
      case AnimatedProperty::LocalPosition:
      case AnimatedProperty::LocalEulerAngles:
      case AnimatedProperty::LocalScale:
        t.component = Ref<Component>(o->transform());
        break;
      case AnimatedProperty::AnchoredPosition:
      case AnimatedProperty::SizeDelta:
        // Checked here once; Apply relies on it when it casts to UiRect without a check.
        ok = dynamic_cast<UiRect*>(o->transform()) != nullptr;
        t.component = Ref<Component>(o->transform());
        what = "a UI rectangle";
        break;
      case AnimatedProperty::Color:
        ok = FindColorTarget(o, t.color);
        t.component = Ref<Component>(t.color.component);
        what = "a colour target (a graphic)";
        break;
      case AnimatedProperty::Alpha:
        // A canvas group's alpha is preferred; failing that, the alpha of a colour is used. Apply
        // tells the two apart by whether alpha.set is filled in.
        if (FindAlphaTarget(o, t.alpha)) t.component = Ref<Component>(t.alpha.component);
        else if ((ok = FindColorTarget(o, t.color))) t.component = Ref<Component>(t.color.component);
        what = "an alpha target (a canvas group or a graphic)";
        break;
      case AnimatedProperty::Active:
        break;
      case AnimatedProperty::Sprite:
        ok = FindSpriteTarget(o, t.spriteAccess);
        t.component = Ref<Component>(t.spriteAccess.component);
        what = "a sprite target (an image)";
        break;
    }
    if (!ok) {
      Log::ErrorFormat("Animation '{0}' of object '{1}': '{2}' has no {3}", state.name_, sceneObject()->name(), o->name(), what);
      return nullptr;
    }
    state.targets_.push_back(std::move(t));
    return &state.targets_.back();
  };
  // Reserve first: targets are referred to by address while the list grows.
  state.targets_.reserve(state.clip_->curves().size() + state.clip_->spriteCurves().size());
  // Targets point at curves inside the clip, which the state's clip_ keeps alive. Changing the
  // clip's curve lists calls for a new Bind. An index outside 0 to 3 goes to the nearest channel.
  for (const auto& c : state.clip_->curves())
    if (auto* t = targetFor(c.path, c.property)) t->channels[std::clamp(c.channel, 0, 3)] = &c.curve;
  for (const auto& s : state.clip_->spriteCurves())
    if (auto* t = targetFor(s.path, AnimatedProperty::Sprite)) t->sprite = &s;
}

void Animation::Apply(AnimationState& state, float lt) {
  if (!state.bound_) Bind(state);
  for (auto& t : state.targets_) {
    SceneObject* o = t.object.get();
    if (!o) continue;
    if (t.property != AnimatedProperty::Active && !t.component) continue;
    // A channel without a curve keeps the current value: a clip with only a y curve leaves x and z
    // as they are.
    auto channel = [&](int i, float current) { return t.channels[i] ? t.channels[i]->Evaluate(lt) : current; };
    switch (t.property) {
      case AnimatedProperty::LocalPosition: {
        auto* tr = static_cast<Transform*>(t.component.get());
        Vector3 v = tr->localPosition();
        tr->SetLocalPosition(Vector3{channel(0, v.x), channel(1, v.y), channel(2, v.z)});
        break;
      }
      case AnimatedProperty::LocalEulerAngles: {
        auto* tr = static_cast<Transform*>(t.component.get());
        const bool all = t.channels[0] && t.channels[1] && t.channels[2];
        Vector3 v = all ? Vector3{0, 0, 0} : tr->localEulerAngles();
        tr->SetLocalEulerAngles(Vector3{channel(0, v.x), channel(1, v.y), channel(2, v.z)});
        break;
      }
      case AnimatedProperty::LocalScale: {
        auto* tr = static_cast<Transform*>(t.component.get());
        Vector3 v = tr->localScale();
        tr->SetLocalScale(Vector3{channel(0, v.x), channel(1, v.y), channel(2, v.z)});
        break;
      }
      case AnimatedProperty::AnchoredPosition: {
        auto* r = static_cast<UiRect*>(t.component.get());
        Vector2 v = r->anchoredPosition();
        r->SetAnchoredPosition(Vector2{channel(0, v.x), channel(1, v.y)});
        break;
      }
      case AnimatedProperty::SizeDelta: {
        auto* r = static_cast<UiRect*>(t.component.get());
        Vector2 v = r->sizeDelta();
        r->SetSizeDelta(Vector2{channel(0, v.x), channel(1, v.y)});
        break;
      }
      case AnimatedProperty::Color: {
        Color c = t.color.get(t.component.get());
        t.color.set(t.component.get(), Color{channel(0, c.r), channel(1, c.g), channel(2, c.b), channel(3, c.a)});
        break;
      }
      case AnimatedProperty::Alpha:
        if (t.alpha.set) {
          t.alpha.set(t.component.get(), channel(0, t.alpha.get(t.component.get())));
        } else {
          Color c = t.color.get(t.component.get());
          c.a = channel(0, c.a);
          t.color.set(t.component.get(), c);
        }
        break;
      case AnimatedProperty::Active: {
        bool on = channel(0, o->activeSelf() ? 1.f : 0.f) > 0.5f;
        if (on != o->activeSelf()) o->SetActive(on);
        break;
      }
      case AnimatedProperty::Sprite: {
        if (!t.sprite) break;
        const std::string& key = t.sprite->Evaluate(lt);
        // Compares the address of the key, not its text, so the sprite is set only when the curve
        // moves to another stored key. After a Bind the first frame counts as a change.
        if (t.lastSprite != &key) {
          t.lastSprite = &key;
          t.spriteAccess.set(t.component.get(), key);
        }
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- advancing and events

namespace {

// Runs `fire(localFrom, localTo, startIncluded)` for each wrap cycle crossed moving from `prev` to `cur`.
template <typename F>
bool ForEachSegment(float prev, float cur, float len, WrapMode mode, bool fresh, F&& fire) {
  if (len <= 0 || IsClampMode(mode)) {
    // One segment, held inside the clip. With length 2, a step from 3 to 3.1 becomes 2 to 2, so a
    // finished clip does not repeat its last event.
    return fire(std::clamp(prev, 0.f, std::max(len, 0.f)), std::clamp(cur, 0.f, std::max(len, 0.f)), fresh);
  }
  const bool ping = mode == WrapMode::PingPong;
  const bool up = cur >= prev;
  auto local = [&](long long k, float u) {
    float l = u - static_cast<float>(k) * len;
    // Odd PingPong cycles are mirrored: with length 2, time 2.5 lies in cycle 1 and gives 1.5, so
    // forward play there yields falling local times.
    return ping && (k & 1) ? len - l : l;
  };
  const bool onBoundary = prev != 0 && std::fmod(prev, len) == 0;
  // On a boundary this picks the cycle being entered: with length 2 and time 2, cycle 1 going up,
  // cycle 0 going down.
  long long k = up ? static_cast<long long>(std::floor(prev / len)) : static_cast<long long>(std::ceil(prev / len)) - 1;
  bool first = true;
  // A huge step crosses at most this many cycles' events; the pose is right regardless.
  for (int guard = 0; guard < 1000; ++guard) {
    const float start = static_cast<float>(k) * len, end = static_cast<float>(k + 1) * len;
    const float from = first ? prev : (up ? start : end);
    const float to = up ? std::min(cur, end) : std::max(cur, start);
    // With length 2, a Loop step from 1.5 to 4.5 gives 1.5 to 2, 0 to 2 and 0 to 0.5. Later
    // segments include their start, since 0 is a new local time; under PingPong the turning point
    // already ended the segment before.
    const bool included = first ? (fresh || (!ping && onBoundary)) : !ping;
    if (!fire(local(k, from), local(k, to), included)) return false;
    if (up ? cur <= end : cur >= start) break;
    k += up ? 1 : -1;
    first = false;
  }
  return true;
}

}  // namespace

bool Animation::RunEvents(AnimationState& state, float from, float to) {
  if (!state.clip_ || state.clip_->events().empty()) return true;
  Ref<Animation> self(this);
  auto clipRef = state.clip_;  // the clip stays alive while its events run
  auto fire = [&](float a, float b, bool included) {
    const auto& events = clipRef->events();
    auto runs = [&](float t) {
      // The end is included and the start usually not, because the previous step ended there and
      // ran it. Each event on a shared edge thus runs once.
      if (a < b) return (included ? t >= a : t > a) && t <= b;
      if (a > b) return (included ? t <= a : t < a) && t >= b;
      return included && t == a;
    };
    // Copies: an event may add events to the clip or destroy this animation.
    if (a <= b) {
      for (size_t i = 0; i < events.size(); ++i) {
        if (!runs(events[i].time)) continue;
        AnimationEvent e = events[i];
        SendAnimationEvent(sceneObject(), e, state.name_);
        if (!self || !sceneObject()) return false;
      }
    } else {
      // Playing backwards, events run from last to first. The size is checked again because a
      // handler may have shortened the list.
      for (size_t i = events.size(); i-- > 0;) {
        if (i >= events.size() || !runs(events[i].time)) continue;
        AnimationEvent e = events[i];
        SendAnimationEvent(sceneObject(), e, state.name_);
        if (!self || !sceneObject()) return false;
      }
    }
    return true;
  };
  return ForEachSegment(from, to, state.length(), state.EffectiveWrapMode(), state.fresh_, fire);
}

void Animation::Advance(float dt) {
  if (!isActiveAndEnabled()) return;
  Ref<Animation> self(this);
  for (size_t i = 0; i < states_.size(); ++i) {
    std::shared_ptr<AnimationState> state = states_[i];  // kept alive if an event removes it
    if (!state->enabled_) continue;
    const float len = state->length();
    const WrapMode mode = state->EffectiveWrapMode();
    const float from = state->time_;
    // Left unwrapped for Loop and PingPong, because RunEvents needs the raw times to count the
    // cycles crossed.
    float to = from + dt * state->speed;
    const bool once = mode == WrapMode::Once;
    const bool ended = once && ((state->speed > 0 && to >= len) || (state->speed < 0 && to <= 0));
    if (once) to = std::clamp(to, 0.f, len);
    // Time and pose are set before the events, so handlers see the new pose and a time they set is
    // not overwritten.
    state->time_ = to;
    Apply(*state, LocalTime(to, len, mode));
    const bool fresh = state->fresh_;
    // False means a handler destroyed this animation or its object; no member may be touched after
    // that.
    if (!RunEvents(*state, from, to) || !self) return;
    if (state->fresh_ == fresh) state->fresh_ = false;  // an event that set the time keeps it fresh
    // A handler that stopped the state or moved its time has already decided what follows, so the
    // automatic stop is left out.
    if (ended && state->enabled_ && state->time_ == to) {
      // Once: the last pose stays; the state stops and rewinds.
      state->enabled_ = false;
      state->time_ = 0;
    }
  }
}

}  // namespace engine
