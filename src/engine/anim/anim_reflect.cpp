// Clip animation for scripts and templates: Engine.Animation (the player component),
// Engine.AnimationClip, Engine.AnimationCurve, Engine.AnimationEvent, Engine.AnimationState.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/animation.h"
#include "engine/lua/bind.h"
#include "engine/lua/runtime.h"

namespace engine {
namespace {

// One table serves Engine.Animation and Engine.AnimationClip, so scripts see the same values on
// both. The values are not consecutive; 3 has no name.
std::vector<std::pair<std::string, long long>> WrapModes() {
  return {{"Default", 0}, {"Once", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}};
}

// Template field "clips": a list of clips in their JSON form.
void SetClipsFromJson(void* object, const nlohmann::json& j) {
  if (!j.is_array()) throw std::runtime_error("clips: expected a list of clips");
  // The list is built in full before SetClips, so one bad clip throws and leaves the component's
  // clips as they were.
  std::vector<std::shared_ptr<AnimationClip>> clips;
  for (size_t i = 0; i < j.size(); ++i) {
    try {
      clips.push_back(AnimationClip::FromJson(j[i]));
    } catch (const std::exception& e) {
      // Puts the position in front of the clip's own message: a failure in the third clip starts
      // with "clips[2].".
      throw std::runtime_error("clips[" + std::to_string(i) + "]." + e.what());
    }
  }
  static_cast<Animation*>(object)->SetClips(clips);
}
// Counterpart of SetClipsFromJson for copying a component; both pointers must be Animation
// objects. Clips, their state names and the default clip are carried over, while a state's speed,
// weight or time is not.
void CopyClips(void* to, const void* from) {
  auto* dst = static_cast<Animation*>(to);
  auto* src = static_cast<const Animation*>(from);
  dst->SetClips({});
  // The state's name is passed on, not the clip's, because AddClip in scripts can register a clip
  // under another name.
  for (auto& s : src->states()) dst->AddClip(s->clip(), s->name());
  // Set last, so the source's default clip wins over whatever the calls above left there.
  dst->clip = src->clip;
}

// Scripts call Play, Stop and Rewind with or without a name. Each form gets a function of its own,
// so that the registration below can list both addresses under one script name.
bool Play0(Animation& a) { return a.Play(); }
bool Play1(Animation& a, const std::string& name) { return a.Play(name); }
void Stop0(Animation& a) { a.Stop(); }
void Stop1(Animation& a, const std::string& name) { a.Stop(name); }
void Rewind0(Animation& a) { a.Rewind(); }
void Rewind1(Animation& a, const std::string& name) { a.Rewind(name); }
// Without a fade argument, 0.3 is used; an explicit 0 is kept, since only a missing value is
// replaced.
bool CrossFade(Animation& a, const std::string& name, std::optional<float> fade) { return a.CrossFade(name, fade.value_or(0.3f)); }
void AddClip(Animation& a, std::shared_ptr<AnimationClip> clip, std::optional<std::string> name) {
  // Checked before anything else because the next line reads clip->name even when a name was
  // given: the argument of value_or is evaluated either way.
  if (!clip) throw std::runtime_error("AddClip: the clip is nil");
  a.AddClip(clip, name.value_or(clip->name));
}
// This pair and the one for playAutomatically present plain data members as script properties.
std::shared_ptr<AnimationClip> DefaultClip(Animation& a) { return a.clip; }
void SetDefaultClip(Animation& a, std::shared_ptr<AnimationClip> c) { a.clip = std::move(c); }
bool PlayAuto(Animation& a) { return a.playAutomatically; }
void SetPlayAuto(Animation& a, bool v) { a.playAutomatically = v; }
// The vector is a copy but its pointers are shared. A script that changes the list leaves the
// component alone, while a change to a state reaches the component's state.
std::vector<std::shared_ptr<AnimationState>> States(Animation& a) { return a.states(); }

std::shared_ptr<AnimationClip> NewClip(std::optional<std::string> name) {
  auto c = std::make_shared<AnimationClip>();
  // A clip made without a name has an empty one, and AddClip without a name then registers it
  // under that.
  c->name = name.value_or("");
  return c;
}
std::shared_ptr<AnimationClip> ClipFromJson(const std::string& text) {
  // Parsing is told not to throw, so bad text arrives as a discarded value and gets the message
  // below. Text that is JSON but no valid clip is left to AnimationClip::FromJson.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("AnimationClip.FromJson: the text is not JSON");
  return AnimationClip::FromJson(j);
}
std::string ClipName(AnimationClip& c) { return c.name; }
void SetClipName(AnimationClip& c, std::string n) { c.name = std::move(n); }
WrapMode ClipWrap(AnimationClip& c) { return c.wrapMode; }
void SetClipWrap(AnimationClip& c, WrapMode m) { c.wrapMode = m; }
float ClipFrameRate(AnimationClip& c) { return c.frameRate; }
void SetClipFrameRate(AnimationClip& c, float f) { c.frameRate = f; }
// Length goes through the clip's methods, unlike the name, wrap mode and frame rate, which are
// plain members.
float ClipLength(AnimationClip& c) { return c.length(); }
void SetClipLength(AnimationClip& c, float l) { c.SetLength(l); }
void ClipAddEvent(AnimationClip& c, std::shared_ptr<AnimationEvent> e) {
  // The event is dereferenced below, so nil has to be turned into a script error first.
  if (!e) throw std::runtime_error("AddEvent: the event is nil");
  c.AddEvent(*e);
}
std::vector<std::shared_ptr<AnimationEvent>> ClipEvents(AnimationClip& c) {
  std::vector<std::shared_ptr<AnimationEvent>> out;
  // Each event is copied into a new object, so changing one from the returned list does not change
  // the clip.
  for (auto& e : c.events()) out.push_back(std::make_shared<AnimationEvent>(e));
  return out;
}
void ClipSetCurve(AnimationClip& c, const std::string& path, const std::string& property, std::shared_ptr<AnimationCurve> curve) {
  AnimatedProperty p;
  int channel = 0;
  // The text is resolved into a property and a channel in one call. Sprite is refused although it
  // parses, because it takes sprite keys instead of a number curve; ClipSetSprites handles it.
  if (!AnimationClip::ParseProperty(property, p, channel) || p == AnimatedProperty::Sprite)
    throw std::runtime_error("SetCurve: unknown property \"" + property + "\"");
  if (!curve) throw std::runtime_error("SetCurve: the curve is nil");
  c.SetCurve(path, p, channel, *curve);
}
void ClipSetSprites(AnimationClip& c, const std::string& path, std::vector<float> times, std::vector<std::string> keys) {
  // The two lists are paired by index, so a difference in length would read past the end of keys.
  if (times.size() != keys.size()) throw std::runtime_error("SetSpriteCurve: times and sprite keys differ in length");
  std::vector<SpriteKey> ks;
  // Times {0, 0.5} with keys {"a", "b"} give the pairs (0, "a") and (0.5, "b"). Two empty lists
  // pass the check and hand over an empty key list.
  for (size_t i = 0; i < times.size(); ++i) ks.push_back({times[i], keys[i]});
  c.SetSpriteCurve(path, std::move(ks));
}

std::shared_ptr<AnimationCurve> NewCurve() { return std::make_shared<AnimationCurve>(); }
// Linear, EaseInOut and Constant each build a curve of two keys and differ in the interpolation
// mode. Linear(0, 1, 2, 5) has value 1 at time 0 and value 5 at time 2. The times are passed on as
// given, without a check of their order.
std::shared_ptr<AnimationCurve> Linear(float t0, float v0, float t1, float v1) {
  return std::make_shared<AnimationCurve>(std::vector<Keyframe>{{t0, v0, 0, 0}, {t1, v1, 0, 0}},
                                          AnimationCurve::Interpolation::Linear);
}
std::shared_ptr<AnimationCurve> EaseInOut(float t0, float v0, float t1, float v1) {
  return std::make_shared<AnimationCurve>(std::vector<Keyframe>{{t0, v0, 0, 0}, {t1, v1, 0, 0}},
                                          AnimationCurve::Interpolation::Smooth);
}
// The argument order differs from the two above: both times come first, then the one value that
// both keys share.
std::shared_ptr<AnimationCurve> Constant(float t0, float t1, float v) {
  return std::make_shared<AnimationCurve>(std::vector<Keyframe>{{t0, v, 0, 0}, {t1, v, 0, 0}},
                                          AnimationCurve::Interpolation::Constant);
}
int CurveLength(AnimationCurve& c) { return c.length(); }

std::shared_ptr<AnimationEvent> NewEvent(std::optional<float> time, std::optional<std::string> fn,
                                         std::optional<std::string> text) {
  // The number and integer parameters are not constructor arguments; scripts set them through the
  // registered fields.
  auto e = std::make_shared<AnimationEvent>();
  e->time = time.value_or(0);
  e->functionName = fn.value_or("");
  e->stringParameter = text.value_or("");
  return e;
}

// The state accessors work on the object they are given, so a speed or weight set on a state from
// GetStates or GetState acts on the player's own state.
std::string StateName(AnimationState& s) { return s.name(); }
std::shared_ptr<AnimationClip> StateClip(AnimationState& s) { return s.clip(); }
float StateSpeed(AnimationState& s) { return s.speed; }
void SetStateSpeed(AnimationState& s, float v) { s.speed = v; }
float StateWeight(AnimationState& s) { return s.weight; }
void SetStateWeight(AnimationState& s, float v) { s.weight = v; }
WrapMode StateWrap(AnimationState& s) { return s.wrapMode; }
void SetStateWrap(AnimationState& s, WrapMode m) { s.wrapMode = m; }

// Key-frame events reach every registered method by name: obj:Method(parameter) through the
// script binding, the parameter being the event's text, else its number, else its integer.
const reflect::Member* FindMethod(const reflect::ClassInfo* cls, const std::string& name) {
  // Starts at the object's own class and goes up through its bases, so a derived class's method
  // hides a base method of the same name. Properties and other member kinds with that name are
  // passed over.
  for (; cls; cls = cls->base)
    for (const auto& m : cls->members)
      if (m.kind == reflect::MemberKind::Method && m.name == name) return &m;
  return nullptr;
}

// Calls the named method on each component of the target that has it, not just the first. The
// result tells whether such a method was found, not whether the call succeeded; without a script
// runtime it is false.
bool InvokeRegistered(SceneObject* target, const AnimationEvent& e) {
  lua::Runtime* runtime = lua::Runtime::Current();
  if (!runtime) return false;
  std::vector<Ref<Component>> components;
  // References are collected first because a called method may add or remove components, which
  // would disturb a loop over the live list.
  for (auto& c : target->components()) components.emplace_back(c.get());
  bool found = false;
  for (auto& ref : components) {
    Component* c = ref.get();
    // An earlier call in this loop may have destroyed this component or asked for its destruction.
    if (!c || c->destroyRequested()) continue;
    const reflect::ClassInfo* cls = c->GetClass();
    const reflect::Member* m = FindMethod(cls, e.functionName);
    if (!m) continue;
    // Set before the call, so a method that fails still counts as found.
    found = true;
    lua_State* L = runtime->state();
    const int top = lua_gettop(L);
    lua_pushcfunction(L, m->lua);
    // The component is the first argument, as in obj:Method(); nargs therefore starts at 1 and
    // becomes 2 with a parameter.
    lua::PushEngineObject(L, c, cls);
    int nargs = 1;
    // At most one parameter is passed: text "hit" with number 2 sends only "hit". Empty text and
    // zeros count as not set, so an event whose integer is 0 calls the method without a parameter.
    if (!e.stringParameter.empty()) lua_pushstring(L, e.stringParameter.c_str()), ++nargs;
    else if (e.floatParameter != 0) lua_pushnumber(L, e.floatParameter), ++nargs;
    else if (e.intParameter != 0) lua_pushinteger(L, e.intParameter), ++nargs;
    lua::ProtectedCall(L, nargs, 0);  // a failing method is logged; the others still run
    // Returns the stack to its height before this component, so nothing piles up over the loop.
    lua_settop(L, top);
  }
  return found;
}

}  // namespace

// Registers the animation classes for scripts and installs InvokeRegistered as the handler of
// key-frame events. The Animation builder has a name, unlike the others, because "clips" is added
// to its class info by hand: that field needs its own JSON reader and copy function. The indexer
// uses GetState, so anim["run"] in a script looks up the state named "run". Properties listed with
// a single function, such as isPlaying, have no setter.
HEARTH_REGISTER {
  SetAnimationEventInvoker(&InvokeRegistered);
  using lua::ClassBuilder;
  ClassBuilder<Animation> anim("Engine.Animation");
  anim.base<Behaviour>()
                   .overloads<&Play0, &Play1>("Play")
                   .method<&CrossFade>("CrossFade")
                   .overloads<&Stop0, &Stop1>("Stop")
                   .overloads<&Rewind0, &Rewind1>("Rewind")
                   .method<&Animation::IsPlaying>("IsPlaying")
                   .property<&Animation::isPlaying>("isPlaying")
                   .method<&Animation::Sample>("Sample")
                   .method<&AddClip>("AddClip")
                   .method<&Animation::RemoveClip>("RemoveClip")
                   .method<&Animation::GetClip>("GetClip")
                   .method<&Animation::GetState>("GetState")
                   .method<&Animation::GetClipCount>("GetClipCount")
                   .method<&States>("GetStates")
                   .property<&DefaultClip, &SetDefaultClip>("clip")
                   .property<&PlayAuto, &SetPlayAuto>("playAutomatically")
                   .field<&Animation::wrapMode>("wrapMode")
                   .indexer<&Animation::GetState>()
                   .enumeration("WrapMode", WrapModes());
  anim.info().fields.push_back({"clips", &SetClipsFromJson, &CopyClips});

  ClassBuilder<AnimationClip>("Engine.AnimationClip")
      .constructor<&NewClip>()
      .staticMethod<&ClipFromJson>("FromJson")
      .property<&ClipName, &SetClipName>("name")
      .property<&ClipWrap, &SetClipWrap>("wrapMode")
      .property<&ClipFrameRate, &SetClipFrameRate>("frameRate")
      .property<&ClipLength, &SetClipLength>("length")
      .method<&ClipAddEvent>("AddEvent")
      .method<&ClipEvents>("GetEvents")
      .method<&ClipSetCurve>("SetCurve")
      .method<&ClipSetSprites>("SetSpriteCurve")
      .method<&AnimationClip::ClearCurves>("ClearCurves")
      .enumeration("WrapMode", WrapModes());

  ClassBuilder<AnimationCurve>("Engine.AnimationCurve")
      .constructor<&NewCurve>()
      .staticMethod<&Linear>("Linear")
      .staticMethod<&EaseInOut>("EaseInOut")
      .staticMethod<&Constant>("Constant")
      .method<&AnimationCurve::Evaluate>("Evaluate")
      .method<&AnimationCurve::AddKey>("AddKey")
      .property<&CurveLength>("length");

  ClassBuilder<AnimationEvent>("Engine.AnimationEvent")
      .constructor<&NewEvent>()
      .field<&AnimationEvent::time>("time")
      .field<&AnimationEvent::functionName>("functionName")
      .field<&AnimationEvent::stringParameter>("stringParameter")
      .field<&AnimationEvent::floatParameter>("floatParameter")
      .field<&AnimationEvent::intParameter>("intParameter");

  ClassBuilder<AnimationState>("Engine.AnimationState")
      .property<&StateName>("name")
      .property<&StateClip>("clip")
      .property<&AnimationState::length>("length")
      .property<&AnimationState::time, &AnimationState::SetTime>("time")
      .property<&AnimationState::normalizedTime, &AnimationState::SetNormalizedTime>("normalizedTime")
      .property<&StateSpeed, &SetStateSpeed>("speed")
      .property<&StateWeight, &SetStateWeight>("weight")
      .property<&AnimationState::enabled, &AnimationState::SetEnabled>("enabled")
      .property<&StateWrap, &SetStateWrap>("wrapMode");
}

}  // namespace engine
