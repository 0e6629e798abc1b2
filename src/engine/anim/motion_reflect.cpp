// Animators, timelines, particle systems and gradients for scripts and templates: Engine.Animator,
// Engine.AnimatorController, Engine.TimelineDirector, Engine.TimelineAsset, Engine.ParticleSystem,
// Engine.Gradient.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/core/json_number.h"
#include "engine/anim/animator.h"
#include "engine/anim/gradient.h"
#include "engine/anim/particle_system.h"
#include "engine/anim/timeline.h"
#include "engine/lua/bind.h"

namespace engine {
namespace {

// Parsing runs with exceptions off, so bad text comes back as a discarded value and is turned into
// an error that names the script call given in what.
nlohmann::json ParseText(const std::string& text, const char* what) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(std::string(what) + ": the text is not JSON");
  return j;
}

// Animator.
std::shared_ptr<AnimatorController> ControllerFromJson(const std::string& text) {
  return AnimatorController::FromJson(ParseText(text, "AnimatorController.FromJson"));
}
// The list is returned by value, so a script that changes it does not change the controller's own
// list.
std::vector<std::shared_ptr<AnimationClip>> ControllerClips(AnimatorController& c) { return c.clips(); }
std::string ControllerName(AnimatorController& c) { return c.name; }
// Setter for the "states" field. The field table passes objects as void*, so o must really point
// to an Animator; the other setters and copiers here depend on their own types in the same way.
void SetControllerFromJson(void* o, const nlohmann::json& j) {
  static_cast<Animator*>(o)->SetController(AnimatorController::FromJson(j));
}
// Passes on the source's controller pointer, so copying an animator does not need the JSON it was
// read from.
void CopyController(void* to, const void* from) {
  static_cast<Animator*>(to)->SetController(static_cast<const Animator*>(from)->controller());
}
std::shared_ptr<AnimatorController> GetController(Animator& a) { return a.controller(); }
void SetController(Animator& a, std::shared_ptr<AnimatorController> c) { a.SetController(std::move(c)); }
// A missing time is passed on as 0, and the result of Play goes back to the script unchanged.
bool AnimatorPlay(Animator& a, const std::string& s, std::optional<float> t) { return a.Play(s, t.value_or(0)); }
std::string CurrentState(Animator& a) { return a.currentState(); }

// Timeline.
std::shared_ptr<TimelineAsset> TimelineFromJson(const std::string& text) {
  return TimelineAsset::FromJson(ParseText(text, "TimelineAsset.FromJson"));
}
float TimelineDuration(TimelineAsset& t) { return t.duration(); }
// Replaces the asset pointer and nothing else. The director notices in BuildGraph, which compares
// it with the asset it last built, at the next Play, Evaluate or SetTime.
void SetTimelineFromJson(void* o, const nlohmann::json& j) { static_cast<TimelineDirector*>(o)->asset = TimelineAsset::FromJson(j); }
// Both directors then hold the same asset, so a change to its tracks shows in both. The play
// position and state are not copied here.
void CopyTimeline(void* to, const void* from) {
  static_cast<TimelineDirector*>(to)->asset = static_cast<const TimelineDirector*>(from)->asset;
}
std::shared_ptr<TimelineAsset> GetAsset(TimelineDirector& d) { return d.asset; }
// The time and state stay as they are. An empty pointer is accepted, and Play and Evaluate then
// return at once.
void SetAsset(TimelineDirector& d, std::shared_ptr<TimelineAsset> a) { d.asset = std::move(a); }
// Scripts compare this number with the State table registered below, so the table has to follow
// the C++ enum.
int DirectorState(TimelineDirector& d) { return static_cast<int>(d.state()); }
// An empty function is refused here, so the script that passed it gets the error. Listeners add
// up: Stop calls the whole list and does not clear it.
void OnStopped(TimelineDirector& d, std::function<void()> f) {
  if (!f) throw std::runtime_error("AddStopped: expected a function");
  d.stopped.push_back(std::move(f));
}

// Particles.
void SetGradientFromJson(void* o, const nlohmann::json& j) {
  // The gradient is parsed in full before the assignment, so an error leaves the old one in place.
  static_cast<ParticleSystem*>(o)->colorOverLifetime = Gradient::FromJson(j);
}
// Copies the gradient and the bursts together. It is registered under "colorOverLifetime", so
// dropping that field would also end the copying of bursts.
void CopyParticleExtras(void* to, const void* from) {
  auto* d = static_cast<ParticleSystem*>(to);
  auto* s = static_cast<const ParticleSystem*>(from);
  d->colorOverLifetime = s->colorOverLifetime;
  d->bursts = s->bursts;
}
void SetBurstsFromJson(void* o, const nlohmann::json& j) {
  if (!j.is_array()) throw std::runtime_error("bursts: expected a list of [time, count]");
  // Filled aside and moved in at the end, so a bad entry throws before the system's own bursts
  // change. The count must be a JSON integer: [0.5, 20] passes, [0.5, 20.0] is refused. The order
  // is free, since ParticleSystem::Play sorts by time.
  std::vector<ParticleBurst> bursts;
  for (auto& b : j) {
    if (!b.is_array() || b.size() != 2 || !b[0].is_number() || !b[1].is_number_integer())
      throw std::runtime_error("bursts: expected [time, count] pairs");
    bursts.push_back({engine::JsonNumberOrThrow<float>(b[0]), engine::JsonNumberOrThrow<int>(b[1])});
  }
  static_cast<ParticleSystem*>(o)->bursts = std::move(bursts);
}
// Fills the copy slot of the "bursts" field, whose values CopyParticleExtras copies under the
// other field.
void NoCopy(void*, const void*) {}
// Default arguments are lost when a method is called through a pointer, so these wrappers put them
// back: without the argument, the descendants are included.
void Play(ParticleSystem& p, std::optional<bool> children) { p.Play(children.value_or(true)); }
void Stop(ParticleSystem& p, std::optional<bool> children, std::optional<int> behavior) {
  // A missing behaviour becomes 1, StopEmitting, which lets live particles finish their lifetime,
  // while 0 clears them as well.
  p.Stop(children.value_or(true), static_cast<ParticleSystem::StopBehavior>(behavior.value_or(1)));
}
void Pause(ParticleSystem& p, std::optional<bool> children) { p.Pause(children.value_or(true)); }
void Clear(ParticleSystem& p, std::optional<bool> children) { p.Clear(children.value_or(true)); }
// The burst goes to the end of the list whatever its time; the list is sorted when a stopped
// system is played.
void AddBurst(ParticleSystem& p, float time, int count) { p.bursts.push_back({time, count}); }
// Gives the script a copy. A key added to it changes nothing on the system until the script
// assigns the gradient back, and SetGradient copies it once more.
std::shared_ptr<Gradient> GetGradient(ParticleSystem& p) { return std::make_shared<Gradient>(p.colorOverLifetime); }
void SetGradient(ParticleSystem& p, std::shared_ptr<Gradient> g) {
  // The system holds its gradient by value, so there is no empty state that nil could stand for.
  if (!g) throw std::runtime_error("colorOverLifetime: the gradient is nil");
  p.colorOverLifetime = *g;
}

std::shared_ptr<Gradient> NewGradient() { return std::make_shared<Gradient>(); }
std::shared_ptr<Gradient> GradientFromJson(const std::string& text) {
  return std::make_shared<Gradient>(Gradient::FromJson(ParseText(text, "Gradient.FromJson")));
}
void AddColorKey(Gradient& g, float time, Color c) {
  // The getter returns a const reference, so the list is copied, extended and handed to SetKeys,
  // which sorts it again. SetKeys replaces both lists, so the alpha keys must be passed back too
  // or they would be lost.
  auto colors = g.colorKeys();
  colors.push_back({c, time});
  g.SetKeys(std::move(colors), g.alphaKeys());
}
// Works as AddColorKey does, with the colour keys passed back unchanged. A call copies and sorts
// both lists, so a long gradient is cheaper to build in one go with FromJson.
void AddAlphaKey(Gradient& g, float time, float a) {
  auto alphas = g.alphaKeys();
  alphas.push_back({a, time});
  g.SetKeys(g.colorKeys(), std::move(alphas));
}

}  // namespace

// The builders that have a name are kept so that JSON fields can be added to their info after the
// chain; such an entry holds the field name, the setter from JSON and the copier. The StopAction
// and StopBehavior numbers repeat the C++ enum values, and Stop casts the script's number straight
// to the enum, so both sides must be changed together.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<AnimatorController>("Engine.AnimatorController")
      .staticMethod<&ControllerFromJson>("FromJson")
      .method<&ControllerClips>("GetClips")
      .property<&ControllerName>("name");

  ClassBuilder<Animator> animator("Engine.Animator");
  animator.base<Behaviour>()
      .field<&Animator::speed>("speed")
      .property<&GetController, &SetController>("controller")
      .method<&Animator::SetInteger>("SetInteger")
      .method<&Animator::GetInteger>("GetInteger")
      .method<&Animator::HasParameter>("HasParameter")
      .method<&AnimatorPlay>("Play")
      .property<&CurrentState>("currentState")
      .property<&Animator::normalizedTime>("normalizedTime");
  animator.info().fields.push_back({"states", &SetControllerFromJson, &CopyController});

  ClassBuilder<TimelineAsset>("Engine.TimelineAsset")
      .staticMethod<&TimelineFromJson>("FromJson")
      .property<&TimelineDuration>("duration");

  ClassBuilder<TimelineDirector> director("Engine.TimelineDirector");
  director.base<Behaviour>()
      .property<&GetAsset, &SetAsset>("asset")
      .field<&TimelineDirector::playOnAwake>("playOnAwake")
      .field<&TimelineDirector::extrapolation>("extrapolationMode")
      .method<&TimelineDirector::Play>("Play")
      .method<&TimelineDirector::Pause>("Pause")
      .method<&TimelineDirector::Resume>("Resume")
      .method<&TimelineDirector::Stop>("Stop")
      .method<&TimelineDirector::Evaluate>("Evaluate")
      .method<&OnStopped>("AddStopped")
      .property<&TimelineDirector::time, &TimelineDirector::SetTime>("time")
      .property<&TimelineDirector::duration>("duration")
      .property<&TimelineDirector::speed, &TimelineDirector::SetSpeed>("speed")
      .property<&DirectorState>("state")
      .enumeration("WrapMode", {{"None", 0}, {"Hold", 1}, {"Loop", 2}})
      .enumeration("State", {{"Stopped", 0}, {"Playing", 1}, {"Paused", 2}});
  director.info().fields.push_back({"timeline", &SetTimelineFromJson, &CopyTimeline});

  ClassBuilder<ParticleSystem> ps("Engine.ParticleSystem");
  ps.base<Behaviour>()
      .field<&ParticleSystem::duration>("duration")
      .field<&ParticleSystem::loop>("loop")
      .field<&ParticleSystem::startDelay>("startDelay")
      .field<&ParticleSystem::startLifetime>("startLifetime")
      .field<&ParticleSystem::startSpeed>("startSpeed")
      .field<&ParticleSystem::startSize>("startSize")
      .field<&ParticleSystem::startColor>("startColor")
      .field<&ParticleSystem::gravityModifier>("gravityModifier")
      .field<&ParticleSystem::maxParticles>("maxParticles")
      .field<&ParticleSystem::playOnAwake>("playOnAwake")
      .field<&ParticleSystem::simulationSpeed>("simulationSpeed")
      .field<&ParticleSystem::stopAction>("stopAction")
      .field<&ParticleSystem::randomSeed>("randomSeed")
      .field<&ParticleSystem::emissionEnabled>("emissionEnabled")
      .field<&ParticleSystem::rateOverTime>("rateOverTime")
      .field<&ParticleSystem::direction>("direction")
      .field<&ParticleSystem::spreadAngle>("spreadAngle")
      .field<&ParticleSystem::colorOverLifetimeEnabled>("colorOverLifetimeEnabled")
      .property<&GetGradient, &SetGradient>("colorOverLifetime")
      .method<&AddBurst>("AddBurst")
      .method<&Play>("Play")
      .method<&Stop>("Stop")
      .method<&Pause>("Pause")
      .method<&Clear>("Clear")
      .property<&ParticleSystem::isPlaying>("isPlaying")
      .property<&ParticleSystem::isEmitting>("isEmitting")
      .property<&ParticleSystem::isStopped>("isStopped")
      .property<&ParticleSystem::isPaused>("isPaused")
      .property<&ParticleSystem::particleCount>("particleCount")
      .property<&ParticleSystem::time>("time")
      .enumeration("StopAction", {{"None", 0}, {"Disable", 1}, {"Destroy", 2}, {"Callback", 3}})
      .enumeration("StopBehavior", {{"StopEmittingAndClear", 0}, {"StopEmitting", 1}});
  // A gradient given in a template replaces the property's copy form with its JSON one.
  ps.info().fields.erase(std::remove_if(ps.info().fields.begin(), ps.info().fields.end(),
                                        [](auto& f) { return f.name == "colorOverLifetime"; }),
                         ps.info().fields.end());
  ps.info().fields.push_back({"colorOverLifetime", &SetGradientFromJson, &CopyParticleExtras});
  ps.info().fields.push_back({"bursts", &SetBurstsFromJson, &NoCopy});

  ClassBuilder<Gradient>("Engine.Gradient")
      .constructor<&NewGradient>()
      .staticMethod<&GradientFromJson>("FromJson")
      .method<&AddColorKey>("AddColorKey")
      .method<&AddAlphaKey>("AddAlphaKey")
      .method<&Gradient::Evaluate>("Evaluate");
}

}  // namespace engine
