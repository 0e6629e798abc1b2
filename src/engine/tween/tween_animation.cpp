/*
 * Builds tweens from the settings authored on a component and ties them to its life.
 * TweenAnimation makes its tween once, paused, through GetTween, and the play, pause, restart,
 * rewind and complete calls act on that one cached tween. TweenPath works the other way: each
 * DOPlay kills the tween it holds and builds a new one from where the object stands. Both kill
 * what they hold when the component is destroyed.
 */
#include "engine/tween/tween_animation.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/path.h"
#include "engine/tween/shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"

namespace engine::tween {
TweenPtr TweenAnimation::Make() {
  SceneObject* o = sceneObject();
  Transform* t = transform();
  const Vector2 v2{endValueV3.x, endValueV3.y};
  TweenPtr made;
  switch (animationType) {
    case TweenKind::Move: made = DoMove(t, endValueV3, duration); break;
    case TweenKind::LocalMove: made = DoLocalMove(t, endValueV3, duration); break;
    case TweenKind::Rotate: made = DoRotate(t, endValueV3, duration); break;
    case TweenKind::LocalRotate: made = DoLocalRotate(t, endValueV3, duration); break;
    case TweenKind::Scale: made = DoScale(t, endValueV3, duration); break;
    case TweenKind::AnchorPos:
      // A transform that is not a UiRect leaves `made` null, and Make then returns null.
      if (auto* r = dynamic_cast<UiRect*>(t)) made = DoAnchorPos(r, v2, duration);
      break;
    case TweenKind::SizeDelta:
      if (auto* r = dynamic_cast<UiRect*>(t)) made = DoSizeDelta(r, v2, duration);
      break;
    case TweenKind::Color:
      if (auto* g = o->GetComponent<Graphic>()) made = DoColor(g, endValueColor, duration);
      else if (auto* s = o->GetComponent<SpriteRenderer>()) made = DoColor(s, endValueColor, duration);
      break;
    case TweenKind::Fade:
      if (auto* cg = o->GetComponent<CanvasGroup>()) made = DoFade(cg, endValueFloat, duration);
      else if (auto* g = o->GetComponent<Graphic>()) made = DoFade(g, endValueFloat, duration);
      else if (auto* s = o->GetComponent<SpriteRenderer>()) made = DoFade(s, endValueFloat, duration);
      break;
    case TweenKind::FillAmount:
      if (auto* img = o->GetComponent<Image>()) made = DoFillAmount(img, endValueFloat, duration);
      break;
    case TweenKind::Value:
      if (auto* sl = o->GetComponent<Slider>()) made = DoValue(sl, endValueFloat, duration);
      break;
  }
  if (!made) return nullptr;
  made->SetEase(easeType).SetDelay(delay).SetLoops(loops, loopType).SetRelative(isRelative).SetAutoKill(autoKill).SetId(id);
  // From runs Tweener::Startup at once, so it must come after SetRelative. With a current value of
  // 2 and an end value of 5 the tween runs from 5 to 2, or from 7 to 2 when isRelative is set.
  if (isFrom) {
    if (auto* f = dynamic_cast<Tweener<float>*>(made.get())) f->From();
    else if (auto* v = dynamic_cast<Tweener<Vector3>*>(made.get())) v->From();
    else if (auto* w = dynamic_cast<Tweener<Vector2>*>(made.get())) w->From();
    else if (auto* c = dynamic_cast<Tweener<engine::Color>*>(made.get())) c->From();
    else if (auto* q = dynamic_cast<Tweener<Quaternion>*>(made.get())) q->From();
  }
  // A new tween has playing_ set, so without this it would run even with autoPlay off.
  made->Pause();
  return made;
}

TweenPtr TweenAnimation::GetTween() {
  // The flag, not the pointer, marks the attempt: a null result is not tried again, and once a
  // made tween is dropped by DOKill this returns null, so a later DOPlay does nothing.
  if (!made_) {
    made_ = true;
    tween_ = Make();
  }
  return tween_;
}

void TweenAnimation::Start() {
  if (autoPlay) DOPlay();
  else GetTween();
}

void TweenAnimation::DOPlay() {
  if (auto t = GetTween()) t->Play();
}
void TweenAnimation::DORestart() {
  if (auto t = GetTween()) t->Restart();
}
void TweenAnimation::DOPause() {
  if (auto t = GetTween()) t->Pause();
}
void TweenAnimation::DORewind() {
  if (auto t = GetTween()) t->Rewind();
}
void TweenAnimation::DOComplete() {
  if (auto t = GetTween()) t->Complete();
}
void TweenAnimation::DOKill() {
  if (tween_) tween_->Kill();
  tween_ = nullptr;
}

void TweenAnimation::OnDestroy() { DOKill(); }

void TweenPath::DOPlay() {
  if (tween_) tween_->Kill();
  Transform* t = transform();
  // Works on a copy so the authored offsets stay as they are: from x = 5 an offset of 1 becomes 6,
  // and the next play adds its own origin to 1 again.
  std::vector<Vector3> points = waypoints;
  if (relative) {
    const Vector3 origin = t->position();
    for (auto& p : points) p = p + origin;
  }
  auto path = DoPath(t, std::move(points), duration, lookAhead);
  path->SetEase(easeType).SetDelay(delay).SetLoops(loops, loopType);
  // The lists are read when the events happen, so listeners added later are heard too.
  Ref<TweenPath> self(this);
  path->OnStart([self] {
    // Walks a copy of the list, so a listener can change onPlay without upsetting the loop.
    if (TweenPath* p = self.get(); p && p->hasOnPlay)
      for (auto cbs = p->onPlay; auto& cb : cbs)
        if (cb) cb();
  });
  path->OnComplete([self] {
    if (TweenPath* p = self.get(); p && p->hasOnComplete)
      for (auto cbs = p->onComplete; auto& cb : cbs)
        if (cb) cb();
  });
  tween_ = path;
}

void TweenPath::DOKill() {
  if (tween_) tween_->Kill();
  tween_ = nullptr;
}

void TweenPath::Start() {
  if (autoPlay && !tween_) DOPlay();
}

void TweenPath::OnDestroy() { DOKill(); }

}  // namespace engine::tween
