/*
 * Runs ready-made animations for scripts: a call checks its arguments, fetches an authored tween
 * or builds a new one, attaches callbacks and returns while the tween runs on. Need, RectOf and
 * FirstTween do most of the checking and turn a bad argument into an exception naming the
 * operation. Callbacks fire after the call has returned, so they hold copies of strings and Ref
 * handles instead of the caller's references. Events go out through Send to the Lua manager. The
 * only state kept here between calls is the random generator of the icon flights.
 */
#include "host/world/tween_util.h"

#include <cmath>
#include <random>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/path.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_animation.h"
#include "engine/tween/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "host/script/lua_manager.h"

namespace Common::Utils {
namespace {

using namespace engine::tween;
using engine::Log;

// The manager is looked up at the moment of sending, so a tween that ends when there is no Lua
// manager finishes without an event. The first value takes the place of the event name, and the
// rest are its arguments.
template <typename... A>
void Send(const A&... values) {
  if (!LuaManager::IsNull()) LuaManager::Instance()->DispathcLuaEvent(values...);
}

// The completion callback that sends `cmd`; with `onlyIfSet`, an empty `cmd` sends nothing.
Tween::Callback SendAtEnd(const std::string& cmd, bool onlyIfSet = false) {
  if (onlyIfSet && cmd.empty()) return nullptr;
  // The name is captured by value because the caller's string may be gone by the time the tween
  // ends.
  return [cmd] { Send(cmd); };
}

// Hands the pointer back so that a check can stand inside an expression. A null `go` in TweenMove
// throws "TweenUtil.TweenMove: go is nil".
template <typename T>
T* Need(T* p, const char* op, const char* what) {
  if (!p) throw std::runtime_error(std::string("TweenUtil.") + op + ": " + what + " is nil");
  return p;
}

engine::UiRect* RectOf(engine::SceneObject* go, const char* op) {
  auto* r = dynamic_cast<engine::UiRect*>(Need(go, op, "go")->transform());
  if (!r) throw std::runtime_error(std::string("TweenUtil.") + op + ": the object has no UI rectangle");
  return r;
}

// The object's first authored tween; a script error when it has none.
TweenPtr FirstTween(engine::SceneObject* go, const char* op) {
  auto* anim = Need(go, op, "go")->GetComponent<TweenAnimation>();
  // A missing component and a component without a tween both leave `t` null and end in the same
  // error.
  TweenPtr t = anim ? anim->GetTween() : nullptr;
  if (!t) throw std::runtime_error(std::string("TweenUtil.") + op + ": the object has no configured tween");
  return t;
}

std::minstd_rand& Random() {
  // The constant seed makes each run draw the same sequence, and the static generator carries on
  // from one flight to the next.
  static std::minstd_rand r(20240601u);  // the fly-out spread only needs to look scattered
  return r;
}

}  // namespace

void TweenUtil::PlayTween(engine::SceneObject* go, const std::string& cmd) {
  TweenPtr t = FirstTween(go, "PlayTween");
  Log::InfoFormat("PlayTween target {0}", t->target() ? t->target()->name() : go->name());
  // A completed tween has to be run again from the start; any other is only told to play.
  if (t->IsComplete()) t->Restart();
  else t->Play();
  t->OnComplete(SendAtEnd(cmd));
}

void TweenUtil::RestartTween(engine::SceneObject* go) {
  TweenPtr t = FirstTween(go, "RestartTween");
  Log::InfoFormat("RestartTween target {0}", t->target() ? t->target()->name() : go->name());
  // Makes no Play call and attaches no event; PlayTween is the call that does both.
  t->Rewind();
}

// An object without a tween throws here instead of answering false.
bool TweenUtil::IsTweenPlaying(engine::SceneObject* go) { return FirstTween(go, "IsTweenPlaying")->IsPlaying(); }

// Returns nothing to the script; its one effect is FirstTween's error when the object has no
// tween.
void TweenUtil::GetTweenerTo(engine::SceneObject* go) { FirstTween(go, "GetTweenerTo"); }

void TweenUtil::PlayDoPath(engine::SceneObject* go, const std::string& onPlay, const std::string& onComplete,
                           const std::string& playPara, const std::string& completePara) {
  auto* path = Need(go, "PlayDoPath", "go")->GetComponent<engine::tween::TweenPath>();
  if (!path) throw std::runtime_error("TweenUtil.PlayDoPath: the object has no path tween");
  // A handler needs both the path's own flag and an event name. Handlers are appended beside those
  // already in the list, and before DOPlay, so that the start event is not missed.
  if (path->hasOnPlay && !onPlay.empty()) path->onPlay.push_back([onPlay, playPara] { Send(onPlay, playPara); });
  if (path->hasOnComplete && !onComplete.empty())
    path->onComplete.push_back([onComplete, completePara] { Send(onComplete, completePara); });
  path->DOPlay();
}

void TweenUtil::TweenMoveY(engine::SceneObject* go, const std::string& cmd) {
  engine::Transform* t = Need(go, "TweenMoveY", "go")->transform();
  const float y = t->position().y;
  Log::InfoFormat("TweenMoveY world y {0} local y {1}", y, t->localPosition().y);
  // The end is y + 60 taken relative to the start, so the object ends at 2y + 60: scripts are tuned to it.
  DoMoveY(t, y + 60, 1)->SetRelative().OnComplete(SendAtEnd(cmd));
}

void TweenUtil::TweenLocalMoveX(engine::SceneObject* go, float offset, float duration, const std::string& cmd) {
  engine::Transform* t = Need(go, "TweenLocalMoveX", "go")->transform();
  // The end is fixed at the call: local x 30 with offset -50 goes to -20. A second call during the
  // run counts from the position reached by then.
  DoLocalMoveX(t, t->localPosition().x + offset, duration)->OnComplete(SendAtEnd(cmd));
}

void TweenUtil::TweenMove(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd,
                          bool isRotate) {
  engine::Transform* t = Need(go, "TweenMove", "go")->transform();
  if (isRotate) {
    const engine::Vector3 dir = endValue - t->position();
    // An object already at endValue gives a zero vector, which has no direction to look in, so its
    // rotation is kept.
    if (dir.sqrMagnitude() > 0) t->SetRotation(engine::Quaternion::LookRotation(dir, engine::Vector3::up));
  }
  DoMove(t, endValue, duration)->SetEase(Ease::InOutCirc).OnComplete(SendAtEnd(cmd));
}

void TweenUtil::TweenScale(engine::Transform* transform, engine::Vector3 endValue, float duration, const std::string& cmd) {
  Need(transform, "TweenScale", "transform");
  // With cmd "grow", scripts get "grow_UPDATE" while the scale runs and "grow" at its end.
  const std::string update = cmd + "_UPDATE";
  DoScale(transform, endValue, duration)
      ->SetEase(Ease::InOutCirc)
      .OnUpdate([update] { Send(update); })
      .OnComplete(SendAtEnd(cmd));
}

void TweenUtil::TweenRotate(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd) {
  engine::Transform* t = Need(go, "TweenRotate", "go")->transform();
  // endValue is a direction to face, not a set of angles; TweenRotateUI, in contrast, passes its
  // endValue on as angles.
  const engine::Vector3 euler = engine::Quaternion::LookRotation(endValue, engine::Vector3::up).eulerAngles();
  DoRotate(t, euler, duration, RotateMode::Shortest)->SetLoops(1).OnComplete(SendAtEnd(cmd));
}

void TweenUtil::TweenMoveUI(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd) {
  DoMove(RectOf(go, "TweenMoveUI"), endValue, duration)->SetEase(Ease::Linear).OnComplete(SendAtEnd(cmd, true));
}

void TweenUtil::TweenMoveUIY(engine::SceneObject* go, float endValue, float duration, const std::string& cmd) {
  // This endValue is an anchored position, while TweenMoveUI gives its own to DoMove.
  DoAnchorPosY(RectOf(go, "TweenMoveUIY"), endValue, duration)->SetEase(Ease::Linear).OnComplete(SendAtEnd(cmd, true));
}

void TweenUtil::TweenRotateUI(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd) {
  DoLocalRotate(RectOf(go, "TweenRotateUI"), endValue, duration, RotateMode::Shortest)
      ->SetLoops(1)
      .OnComplete(SendAtEnd(cmd, true));
}

void TweenUtil::TweenImageFillAmountUI(engine::Image* image, float endValue, float duration, const std::string& cmd) {
  // A null image is let through quietly: no tween starts and `cmd` is not sent.
  if (!image) return;
  DoFillAmount(image, endValue, duration)->OnComplete(SendAtEnd(cmd));
}

void TweenUtil::TweenGuideChange(engine::UiRect* tran, engine::Vector2 goalSize, float defaultWidth, float defaultHight) {
  // The size jumps to the default first, so the half-second change starts from the same size
  // whatever the rectangle had before.
  Need(tran, "TweenGuideChange", "tran")->SetSizeDelta(engine::Vector2{defaultWidth, defaultHight});
  DoSizeDelta(tran, goalSize, 0.5f)->SetSnapping();
}

void TweenUtil::TweenPath(engine::SceneObject* go, const std::vector<engine::Vector3>& path, float duration,
                          const std::string& cmd) {
  engine::Transform* t = Need(go, "TweenPath", "go")->transform();
  // The object's earlier path runs stop first.
  for (auto& running : Tweens::TweensOf(t))
    if (dynamic_cast<PathTween*>(running.get())) running->Kill();
  // Only path tweens were killed above; a scale or rotation on the same transform runs on beside
  // the new path.
  DoPath(t, path, duration, true)->SetLoops(1).OnComplete(SendAtEnd(cmd));
}

void TweenUtil::DoTipsNote(engine::SceneObject* go, engine::Text* txt, const std::string& cmd) {
  engine::Transform* t = Need(go, "DoTipsNote", "go")->transform();
  // Checked before the sequence is created, so an error leaves no half-built animation behind.
  Need(txt, "DoTipsNote", "txt");
  auto s = Tweens::NewSequence();
  s->SetTarget(go);
  // Join runs the one-second fade alongside the half-second move, so the event comes after one
  // second, when both are done.
  s->Append(DoLocalMoveY(t, 100, 0.5f)).Join(DoFade(txt, 0, 1)).OnComplete(SendAtEnd(cmd));
}

void TweenUtil::DoFlyIconsMove(engine::SceneObject* node, engine::Vector3 posFrom, engine::SceneObject* goal,
                               const std::optional<std::string>& cmd) {
  engine::Transform* t = Need(node, "DoFlyIconsMove", "node")->transform();
  engine::Transform* g = Need(goal, "DoFlyIconsMove", "goal")->transform();
  t->SetPosition(posFrom);
  std::uniform_real_distribution<float> angle(0, 2 * 3.14159265f), radius(0.2f, 1);
  // Picks a point 0.2 to 1 units from posFrom in the XY plane: angle 0 and radius 0.5 give a point
  // 0.5 further along x.
  const float a = angle(Random()), r = radius(Random());
  const engine::Vector3 out = posFrom + engine::Vector3{std::cos(a) * r, std::sin(a) * r, 0};
  auto s = Tweens::NewSequence();
  s->SetTarget(node);  // an icon destroyed on its way ends the flight without its event
  // The flight lasts 0.1 + 0.05 + 0.4 = 0.55 seconds. The goal's position is read now, so a goal
  // that moves meanwhile is not followed.
  s->Append(DoMove(t, out, 0.1f)).AppendInterval(0.05f).Append(DoMove(t, g->position(), 0.4f));
  // Either object may be destroyed during the flight, so the callback asks the handles again
  // instead of keeping raw pointers.
  engine::Ref<engine::SceneObject> nodeRef(node), goalRef(goal);
  s->OnComplete([nodeRef, goalRef, cmd] {
    if (engine::SceneObject* gl = goalRef.get()) {
      auto bump = Tweens::NewSequence();
      bump->Append(DoScale(gl->transform(), 1.1f, 0.1f)).Append(DoScale(gl->transform(), 1.f, 0.1f));
    }
    // The icon is hidden, not destroyed, and the event is sent without waiting for the goal's bump
    // to finish.
    if (engine::SceneObject* n = nodeRef.get()) n->SetActive(false);
    if (cmd) Send(*cmd);
  });
}

void TweenUtil::DoUiImageTransparency(engine::Image* image, float endValue, float duration, const std::string& cmd) {
  Need(image, "DoUiImageTransparency", "image");
  // Red, green and blue keep their present values as the tween's end, so only alpha changes.
  engine::Color c = image->color();
  c.a = endValue;
  DoColor(image, c, duration)->OnComplete(SendAtEnd(cmd, true));
}

void TweenUtil::DoSpriteRendererTransparency(engine::SceneObject* parentGo, float endValue, float duration, bool isShow,
                                             const std::string&) {
  Need(parentGo, "DoSpriteRendererTransparency", "parentGo");
  // Collected before the parent is shown: only the sprites active now fade (scripts rely on it).
  std::vector<engine::SpriteRenderer*> sprites;
  std::vector<engine::Transform*> stack{parentGo->transform()};
  while (!stack.empty()) {
    engine::Transform* t = stack.back();
    stack.pop_back();
    // Skips the whole subtree, since nothing below an inactive object is active in the hierarchy.
    // An inactive parent therefore leaves the list empty: it is shown below and no fade starts.
    if (!t->sceneObject()->activeInHierarchy()) continue;
    for (auto* sp : t->sceneObject()->GetComponents<engine::SpriteRenderer>()) sprites.push_back(sp);
    // Pushed in reverse so that the first child is popped first and sprites are gathered in
    // hierarchy order.
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  parentGo->SetActive(true);
  engine::Ref<engine::SceneObject> parent(parentGo);
  for (auto* sp : sprites) {
    engine::Color c = sp->color;
    // The fade starts from fully clear when showing and fully opaque when hiding, whatever alpha
    // the sprite had.
    c.a = isShow ? 0.f : 1.f;
    sp->color = c;
    sp->sceneObject()->SetActive(true);
    c.a = endValue;
    DoColor(sp, c, duration)->OnComplete([parent, isShow] {
      if (!isShow)
        if (engine::SceneObject* p = parent.get()) p->SetActive(false);
    });
  }
}

void TweenUtil::DoSpriteRenderersTransparency(const std::vector<engine::SceneObject*>& parentGo, float endValue,
                                              float duration, bool isShow, const std::string& cmd) {
  // A null entry throws when its turn comes, with the fades of the entries before it already
  // started.
  for (auto* go : parentGo) DoSpriteRendererTransparency(go, endValue, duration, isShow, cmd);
}

int TweenUtil::DoUISliderValueChange(engine::Slider* slider, float targetValue, float time) {
  Need(slider, "DoUISliderValueChange", "slider");
  const int id = slider->GetInstanceID();
  engine::Ref<engine::Slider> ref(slider);
  // The instance id serves as the event name: updates send the id with the current value, the end
  // sends the id alone. The caller gets the same id back to listen for.
  DoValue(slider, targetValue, time)
      ->OnUpdate([id, ref] {
        if (engine::Slider* s = ref.get()) Send(id, s->value());
      })
      .OnComplete([id] { Send(id); });
  return id;
}

void TweenUtil::SpriteColorChange(engine::SpriteRenderer* sp, engine::Color c, float d) {
  if (!sp) return;
  DoColor(sp, c, d);
}

}  // namespace Common::Utils
