// The animation helpers for scripts: Common.Utils.AnimationUtil, the key-frame event receiver
// AnimaitonKeyFrameEvents and ParticleController.
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/assets/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/lua/bind.h"
#include "host/character/animaiton_key_frame_events.h"
#include "host/character/animation_util.h"
#include "host/character/particle_controller.h"

namespace Common::Utils {
namespace {

// Takes the script's callback by value and moves it on, which spares a second copy of the function
// object.
void PlayWithAction(ParticleController& p, std::function<void()> cb) { p.PlayWithAction(std::move(cb)); }
void AddEndCallback(ParticleController& p, std::function<void()> cb) { p.AddEndCallback(std::move(cb)); }
void AddStartCallback(ParticleController& p, std::function<void()> cb) { p.AddStartCallback(std::move(cb)); }
// A nil key arrives as an empty optional and comes back as nil, with nothing registered. Otherwise
// the script gets the event name it has to listen for.
std::optional<std::string> AddEvent(AnimaitonKeyFrameEvents& e, std::optional<std::string> key) { return e.AddEvent(key); }

}  // namespace

// AnimationUtil is bound with static functions alone, so scripts call it on the class; the other
// two are components and are used through an instance. The key map of AnimaitonKeyFrameEvents is
// not exposed, so scripts change it through AddEvent and ClearFLua. Its handlers are callable
// directly as well: a script calling Evnet2CS with "logo_end" runs the same launcher hook as the
// logo animation. PlayAnimationSound can be called here although ReceiveAnimationEvent doesn't
// dispatch that name. ParticleController's _numberOfParticles is bound as a field, without a
// getter function in between.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<AnimationUtil>("Common.Utils.AnimationUtil")
      .staticMethod<&AnimationUtil::AddAniComp>("AddAniComp")
      .staticMethod<&AnimationUtil::Play>("Play")
      .staticMethod<&AnimationUtil::GotoAndPlay>("GotoAndPlay")
      .staticMethod<&AnimationUtil::GotoAndStop>("GotoAndStop")
      .staticMethod<&AnimationUtil::AddAniToAnimations>("AddAniToAnimations")
      .staticMethod<&AnimationUtil::AddKeyFrameEvent>("AddKeyFrameEvent")
      .staticMethod<&AnimationUtil::Reset>("Reset")
      .staticMethod<&AnimationUtil::RewindAnimation>("RewindAnimation")
      .staticMethod<&AnimationUtil::GetFirstClipName>("GetFirstClipName")
      .staticMethod<&AnimationUtil::GetAnimationState>("GetAnimationState")
      .staticMethod<&AnimationUtil::GetAnimatorLength>("GetAnimatorLength");

  ClassBuilder<AnimaitonKeyFrameEvents>("Common.Utils.AnimaitonKeyFrameEvents")
      .base<engine::Behaviour>()
      .method<&AddEvent>("AddEvent")
      .method<&AnimaitonKeyFrameEvents::ClearFLua>("ClearFLua")
      .method<&AnimaitonKeyFrameEvents::Event2Lua>("Event2Lua")
      .method<&AnimaitonKeyFrameEvents::AddKeyFrameName>("AddKeyFrameName")
      .method<&AnimaitonKeyFrameEvents::SetAnimatorAction>("SetAnimatorAction")
      .method<&AnimaitonKeyFrameEvents::TL_End>("TL_End")
      .method<&AnimaitonKeyFrameEvents::TL_Pause>("TL_Pause")
      .method<&AnimaitonKeyFrameEvents::Evnet2CS>("Evnet2CS")
      .method<&AnimaitonKeyFrameEvents::PlayAnimationSound>("PlayAnimationSound");

  ClassBuilder<ParticleController>("Common.Utils.ParticleController")
      .base<engine::Behaviour>()
      .method<&ParticleController::StartPlayingParticle>("StartPlayingParticle")
      .method<&ParticleController::DisableParticle>("DisableParticle")
      .method<&ParticleController::PlayOnce>("PlayOnce")
      .method<&PlayWithAction>("PlayWithAction")
      .method<&AddEndCallback>("AddEndCallback")
      .method<&AddStartCallback>("AddStartCallback")
      .method<&ParticleController::GetLength>("GetLength")
      .field<&ParticleController::_numberOfParticles>("_numberOfParticles");
}

}  // namespace Common::Utils
