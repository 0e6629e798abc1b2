// Tweens for scripts and templates: Engine.Tween (settings chain: each returns the tween),
// Engine.Sequence, Engine.Tweens (the ready tweens and the engine's kill/complete), and the authored
// components Engine.TweenAnimation and Engine.TweenPath.
#include <optional>
#include <stdexcept>

#include "engine/core/transform.h"
#include "engine/lua/bind.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/path.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"

namespace engine::tween {
namespace {

// Walks the enum by number, so it relies on the values running without gaps from 0 to InOutBounce.
// An ease added after InOutBounce is not listed until the bound is moved.
std::vector<std::pair<std::string, long long>> Eases() {
  std::vector<std::pair<std::string, long long>> out;
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) out.emplace_back(EaseName(static_cast<Ease>(i)), i);
  return out;
}
// Written by hand: the numbers must stay those of LoopType, since scripts hand them back as that
// enum.
std::vector<std::pair<std::string, long long>> LoopTypes() { return {{"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2}}; }
std::vector<std::pair<std::string, long long>> RotateModes() { return {{"Shortest", 0}, {"Beyond360", 1}}; }

// Gives the script a shared owner of the same tween, using the ownership that already exists. The
// tween must already be held by a shared_ptr, otherwise shared_from_this throws.
TweenPtr Self(Tween& t) { return t.shared_from_this(); }
// Takes an untyped pointer so that one check serves every target type. The exception carries the
// name the script called, as in "DoMove: the target is nil".
void Need(const void* p, const char* what) {
  if (!p) throw std::runtime_error(std::string(what) + ": the target is nil");
}

// The C++ settings return a plain reference. These wrappers turn it back into a TweenPtr, so that
// a chain in a script keeps holding the tween, and they fill in the arguments a script may leave
// out.
TweenPtr SetEase(Tween& t, Ease e) { return Self(t.SetEase(e)); }
// Tween::SetDelay stores a negative delay as 0 and also resets the delay still to wait, so a call
// during the wait starts it over.
TweenPtr SetDelay(Tween& t, float d) { return Self(t.SetDelay(d)); }
// Leaving out the type passes Restart, not the type chosen before: SetLoops(2, Yoyo) followed by
// SetLoops(4) asks for four Restart loops.
TweenPtr SetLoops(Tween& t, int n, std::optional<LoopType> type) { return Self(t.SetLoops(n, type.value_or(LoopType::Restart))); }
TweenPtr SetRelative(Tween& t, std::optional<bool> on) { return Self(t.SetRelative(on.value_or(true))); }
TweenPtr SetId(Tween& t, std::string id) { return Self(t.SetId(std::move(id))); }
TweenPtr SetUpdate(Tween& t, bool unscaled) { return Self(t.SetUpdate(unscaled)); }
TweenPtr SetAutoKill(Tween& t, bool on) { return Self(t.SetAutoKill(on)); }
TweenPtr SetTimeScale(Tween& t, float s) { return Self(t.SetTimeScale(s)); }
// Each event has a single slot, so a second OnStart replaces the first function instead of adding
// to it. The same holds for the four setters below.
TweenPtr OnStart(Tween& t, std::function<void()> f) { return Self(t.OnStart(std::move(f))); }
TweenPtr OnUpdate(Tween& t, std::function<void()> f) { return Self(t.OnUpdate(std::move(f))); }
TweenPtr OnStepComplete(Tween& t, std::function<void()> f) { return Self(t.OnStepComplete(std::move(f))); }
TweenPtr OnComplete(Tween& t, std::function<void()> f) { return Self(t.OnComplete(std::move(f))); }
TweenPtr OnKill(Tween& t, std::function<void()> f) { return Self(t.OnKill(std::move(f))); }

// From and snapping belong to value tweens.
template <typename F>
bool ForValue(Tween& t, F&& f) {
  // Tweener is a separate class for each value type with no common base that offers From or
  // SetSnapping, so the type is found by trying each cast. The comma drops whatever `f` returns
  // and yields true. A new value type needs its own line here, or scripts get the "not a value
  // tween" error for it.
  if (auto* a = dynamic_cast<Tweener<float>*>(&t)) return f(*a), true;
  if (auto* b = dynamic_cast<Tweener<Vector2>*>(&t)) return f(*b), true;
  if (auto* c = dynamic_cast<Tweener<Vector3>*>(&t)) return f(*c), true;
  if (auto* d = dynamic_cast<Tweener<Color>*>(&t)) return f(*d), true;
  if (auto* e = dynamic_cast<Tweener<Quaternion>*>(&t)) return f(*e), true;
  return false;
}
// Takes effect at once: the current value is read and the start is shown during this call, so
// SetRelative has to come earlier in the chain. With a current value of 10 and an end value of 4,
// From() runs from 4 to 10 and From(true) from 14 to 10. The bool argument selects
// Tweener::From(bool) even on a float tween, where the overload taking a start value would also
// accept a number.
TweenPtr From(Tween& t, std::optional<bool> relative) {
  if (!ForValue(t, [&](auto& v) { v.From(relative.value_or(false)); })) throw std::runtime_error("From: not a value tween");
  return Self(t);
}
// Snapping rounds each component to a whole number, so 2.5 is shown as 3. Color and quaternion
// tweens accept the setting, but value::Snap returns their values unchanged.
TweenPtr SetSnapping(Tween& t, std::optional<bool> on) {
  if (!ForValue(t, [&](auto& v) { v.SetSnapping(on.value_or(true)); })) throw std::runtime_error("SetSnapping: not a value tween");
  return Self(t);
}
// Without the second argument the tween is ended where it stands, not completed first.
void Kill(Tween& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); }
void Goto(Tween& t, float p, std::optional<bool> play) { t.Goto(p, play.value_or(false)); }
std::string Id(Tween& t) { return t.id(); }
// Reads -1 for a tween that loops for ever.
int Loops(Tween& t) { return t.loops(); }

// shared_from_this comes from Tween and so yields a TweenPtr. The static cast is enough because
// `s` is already a Sequence, and the result shares the same ownership.
SequencePtr SeqSelf(Sequence& s) { return std::static_pointer_cast<Sequence>(s.shared_from_this()); }
// The tween is checked before the sequence is touched, so a nil argument raises and leaves the
// sequence as it was. Join and Insert keep the same order.
SequencePtr Append(Sequence& s, TweenPtr t) { Need(t.get(), "Append"); return SeqSelf(s.Append(t)); }
SequencePtr Join(Sequence& s, TweenPtr t) { Need(t.get(), "Join"); return SeqSelf(s.Join(t)); }
SequencePtr Insert(Sequence& s, float at, TweenPtr t) { Need(t.get(), "Insert"); return SeqSelf(s.Insert(at, t)); }
SequencePtr AppendInterval(Sequence& s, float d) { return SeqSelf(s.AppendInterval(d)); }
SequencePtr AppendCallback(Sequence& s, std::function<void()> f) { return SeqSelf(s.AppendCallback(std::move(f))); }
SequencePtr InsertCallback(Sequence& s, float at, std::function<void()> f) { return SeqSelf(s.InsertCallback(at, std::move(f))); }

// The ready tweens: a nil target is a script's mistake, so it raises.
TweenPtr Move(Transform* t, Vector3 v, float d) { Need(t, "DoMove"); return DoMove(t, v, d); }
// The name given to Need has to match the one registered below, since it is what the script's
// author sees in the error.
TweenPtr MoveX(Transform* t, float v, float d) { Need(t, "DoMoveX"); return DoMoveX(t, v, d); }
TweenPtr MoveY(Transform* t, float v, float d) { Need(t, "DoMoveY"); return DoMoveY(t, v, d); }
TweenPtr MoveZ(Transform* t, float v, float d) { Need(t, "DoMoveZ"); return DoMoveZ(t, v, d); }
TweenPtr LocalMove(Transform* t, Vector3 v, float d) { Need(t, "DoLocalMove"); return DoLocalMove(t, v, d); }
TweenPtr LocalMoveX(Transform* t, float v, float d) { Need(t, "DoLocalMoveX"); return DoLocalMoveX(t, v, d); }
TweenPtr LocalMoveY(Transform* t, float v, float d) { Need(t, "DoLocalMoveY"); return DoLocalMoveY(t, v, d); }
// The angles are Euler degrees, and leaving out the mode means Shortest.
TweenPtr Rotate(Transform* t, Vector3 v, float d, std::optional<RotateMode> m) {
  Need(t, "DoRotate");
  return DoRotate(t, v, d, m.value_or(RotateMode::Shortest));
}
TweenPtr LocalRotate(Transform* t, Vector3 v, float d, std::optional<RotateMode> m) {
  Need(t, "DoLocalRotate");
  return DoLocalRotate(t, v, d, m.value_or(RotateMode::Shortest));
}
// DoScale, DoColor and DoFade each accept several types. One wrapper per type gives every variant
// a name of its own, which the registration needs to list it in staticOverloads under the shared
// script name.
TweenPtr ScaleV(Transform* t, Vector3 v, float d) { Need(t, "DoScale"); return DoScale(t, v, d); }
TweenPtr ScaleF(Transform* t, float v, float d) { Need(t, "DoScale"); return DoScale(t, v, d); }
TweenPtr AnchorPos(UiRect* r, Vector2 v, float d) { Need(r, "DoAnchorPos"); return DoAnchorPos(r, v, d); }
TweenPtr AnchorPosY(UiRect* r, float v, float d) { Need(r, "DoAnchorPosY"); return DoAnchorPosY(r, v, d); }
TweenPtr SizeDelta(UiRect* r, Vector2 v, float d) { Need(r, "DoSizeDelta"); return DoSizeDelta(r, v, d); }
TweenPtr ColorG(Graphic* g, Color c, float d) { Need(g, "DoColor"); return DoColor(g, c, d); }
TweenPtr ColorS(SpriteRenderer* s, Color c, float d) { Need(s, "DoColor"); return DoColor(s, c, d); }
TweenPtr FadeG(Graphic* g, float a, float d) { Need(g, "DoFade"); return DoFade(g, a, d); }
TweenPtr FadeC(CanvasGroup* g, float a, float d) { Need(g, "DoFade"); return DoFade(g, a, d); }
TweenPtr FadeS(SpriteRenderer* s, float a, float d) { Need(s, "DoFade"); return DoFade(s, a, d); }
TweenPtr Fill(Image* i, float v, float d) { Need(i, "DoFillAmount"); return DoFillAmount(i, v, d); }
TweenPtr SliderValue(Slider* s, float v, float d) { Need(s, "DoValue"); return DoValue(s, v, d); }
// The points arrive by value and are moved on, so the script's own list is not tied to the tween.
// The target is checked before the move, and the object looks ahead along the path unless told
// otherwise.
TweenPtr Path(Transform* t, std::vector<Vector3> points, float d, std::optional<bool> lookAhead) {
  Need(t, "DoPath");
  return DoPath(t, std::move(points), d, lookAhead.value_or(true));
}
// A number driven by the getter and setter functions.
TweenPtr To(std::function<float()> get, std::function<void(float)> set, float end, float d) {
  // Calling an empty std::function throws, which would otherwise surface in a later frame, far
  // from the faulty call. Tweener itself can do without a getter, but a script must give both.
  if (!get || !set) throw std::runtime_error("To: the getter and setter must be functions");
  // No object is passed here, so the tween is not tied to the life of whatever the two functions
  // touch. The script has to kill it when that goes away.
  return Tweens::To<float>(std::move(get), [set](const float& v) { set(v); }, end, d);
}
SequencePtr NewSequence() { return Tweens::NewSequence(); }
// Unlike the ready tweens, a nil object is no error here: it has nothing to kill, so the answer is
// 0. CompleteObj does the same, and IsTweening answers false.
int KillObj(Object* o, std::optional<bool> complete) { return o ? Tweens::Kill(o, complete.value_or(false)) : 0; }
int KillId(const std::string& id, std::optional<bool> complete) { return Tweens::Kill(id, complete.value_or(false)); }
int CompleteObj(Object* o) { return o ? Tweens::Complete(o) : 0; }
int CompleteId(const std::string& id) { return Tweens::Complete(id); }
bool IsTweening(Object* o) { return o && Tweens::IsTweening(o); }
void KillAll(std::optional<bool> complete) { Tweens::KillAll(complete.value_or(false)); }

}  // namespace

// Members are bound directly where their signature suits a script, and through the wrappers above
// where arguments are optional or the tween must be returned. Play, Pause, Restart, Rewind, Goto,
// Complete and Kill return nothing, so they can only end a chain. The quoted names are what
// scripts and templates use, so renaming one breaks them even though the C++ still builds. The
// "Kind" numbers repeat TweenKind by hand and must change together with it. Of the two static
// properties only timeScale has a setter.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<Tween>("Engine.Tween")
      .method<&SetEase>("SetEase")
      .method<&SetDelay>("SetDelay")
      .method<&SetLoops>("SetLoops")
      .method<&SetRelative>("SetRelative")
      .method<&SetId>("SetId")
      .method<&SetUpdate>("SetUpdate")
      .method<&SetAutoKill>("SetAutoKill")
      .method<&SetTimeScale>("SetTimeScale")
      .method<&From>("From")
      .method<&SetSnapping>("SetSnapping")
      .method<&OnStart>("OnStart")
      .method<&OnUpdate>("OnUpdate")
      .method<&OnStepComplete>("OnStepComplete")
      .method<&OnComplete>("OnComplete")
      .method<&OnKill>("OnKill")
      .method<&Tween::Play>("Play")
      .method<&Tween::Pause>("Pause")
      .method<&Tween::Restart>("Restart")
      .method<&Tween::Rewind>("Rewind")
      .method<&Goto>("Goto")
      .method<&Tween::Complete>("Complete")
      .method<&Kill>("Kill")
      .property<&Tween::IsActive>("isActive")
      .property<&Tween::IsPlaying>("isPlaying")
      .property<&Tween::IsComplete>("isComplete")
      .property<&Tween::duration>("duration")
      .property<&Tween::fullDuration>("fullDuration")
      .property<&Tween::position>("position")
      .property<&Tween::completedLoops>("completedLoops")
      .property<&Loops>("loops")
      .property<&Id>("id")
      .enumeration("Ease", Eases())
      .enumeration("LoopType", LoopTypes())
      .enumeration("RotateMode", RotateModes());

  ClassBuilder<Sequence>("Engine.Sequence")
      .base<Tween>()
      .method<&Append>("Append")
      .method<&Join>("Join")
      .method<&Insert>("Insert")
      .method<&AppendInterval>("AppendInterval")
      .method<&AppendCallback>("AppendCallback")
      .method<&InsertCallback>("InsertCallback");
  ClassBuilder<PathTween>("Engine.PathTween").base<Tween>();

  ClassBuilder<Tweens>("Engine.Tweens")
      .staticMethod<&Move>("DoMove")
      .staticMethod<&MoveX>("DoMoveX")
      .staticMethod<&MoveY>("DoMoveY")
      .staticMethod<&MoveZ>("DoMoveZ")
      .staticMethod<&LocalMove>("DoLocalMove")
      .staticMethod<&LocalMoveX>("DoLocalMoveX")
      .staticMethod<&LocalMoveY>("DoLocalMoveY")
      .staticMethod<&Rotate>("DoRotate")
      .staticMethod<&LocalRotate>("DoLocalRotate")
      .staticOverloads<&ScaleV, &ScaleF>("DoScale")
      .staticMethod<&AnchorPos>("DoAnchorPos")
      .staticMethod<&AnchorPosY>("DoAnchorPosY")
      .staticMethod<&SizeDelta>("DoSizeDelta")
      .staticOverloads<&ColorG, &ColorS>("DoColor")
      .staticOverloads<&FadeC, &FadeG, &FadeS>("DoFade")
      .staticMethod<&Fill>("DoFillAmount")
      .staticMethod<&SliderValue>("DoValue")
      .staticMethod<&Path>("DoPath")
      .staticMethod<&To>("To")
      .staticMethod<&NewSequence>("Sequence")
      .staticOverloads<&KillObj, &KillId>("Kill")
      .staticOverloads<&CompleteObj, &CompleteId>("Complete")
      .staticMethod<&IsTweening>("IsTweening")
      .staticMethod<&KillAll>("KillAll")
      .staticProperty<&Tweens::ActiveCount>("activeCount")
      .staticProperty<&Tweens::timeScale, &Tweens::SetTimeScale>("timeScale");

  ClassBuilder<TweenAnimation>("Engine.TweenAnimation")
      .base<Behaviour>()
      .field<&TweenAnimation::animationType>("animationType")
      .field<&TweenAnimation::endValueV3>("endValueV3")
      .field<&TweenAnimation::endValueFloat>("endValueFloat")
      .field<&TweenAnimation::endValueColor>("endValueColor")
      .field<&TweenAnimation::duration>("duration")
      .field<&TweenAnimation::delay>("delay")
      .field<&TweenAnimation::easeType>("easeType")
      .field<&TweenAnimation::loops>("loops")
      .field<&TweenAnimation::loopType>("loopType")
      .field<&TweenAnimation::isRelative>("isRelative")
      .field<&TweenAnimation::isFrom>("isFrom")
      .field<&TweenAnimation::autoPlay>("autoPlay")
      .field<&TweenAnimation::autoKill>("autoKill")
      .field<&TweenAnimation::id>("id")
      .method<&TweenAnimation::GetTween>("GetTween")
      .method<&TweenAnimation::DOPlay>("DOPlay")
      .method<&TweenAnimation::DORestart>("DORestart")
      .method<&TweenAnimation::DOPause>("DOPause")
      .method<&TweenAnimation::DORewind>("DORewind")
      .method<&TweenAnimation::DOComplete>("DOComplete")
      .method<&TweenAnimation::DOKill>("DOKill")
      .enumeration("Kind", {{"Move", 0}, {"LocalMove", 1}, {"Rotate", 2}, {"LocalRotate", 3}, {"Scale", 4},
                            {"AnchorPos", 5}, {"SizeDelta", 6}, {"Color", 7}, {"Fade", 8}, {"FillAmount", 9},
                            {"Value", 10}});

  ClassBuilder<TweenPath>("Engine.TweenPath")
      .base<Behaviour>()
      .field<&TweenPath::waypoints>("waypoints")
      .field<&TweenPath::duration>("duration")
      .field<&TweenPath::delay>("delay")
      .field<&TweenPath::easeType>("easeType")
      .field<&TweenPath::loops>("loops")
      .field<&TweenPath::loopType>("loopType")
      .field<&TweenPath::relative>("relative")
      .field<&TweenPath::lookAhead>("lookAhead")
      .field<&TweenPath::autoPlay>("autoPlay")
      .field<&TweenPath::hasOnPlay>("hasOnPlay")
      .field<&TweenPath::hasOnComplete>("hasOnComplete")
      .method<&TweenPath::DOPlay>("DOPlay")
      .method<&TweenPath::DOKill>("DOKill")
      .property<&TweenPath::tween>("tween");
}

}  // namespace engine::tween
