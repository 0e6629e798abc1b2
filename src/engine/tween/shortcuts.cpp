/*
 * Builds tweens that read and write one property of a component. Each shortcut passes its
 * component, end value and a pair of small lambdas to On, which either returns an already ended
 * tween for a null component or hands the work to Tweens::To with the component as target. The
 * lambdas receive the component as an argument and capture nothing themselves. Shortcuts for part
 * of a value, such as one axis or the alpha, read the whole value at each step and replace only
 * their part.
 */
#include "engine/tween/shortcuts.h"

#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"

namespace engine::tween {
namespace {

// A tween on a missing component: ended from the start, so chained settings are harmless.
template <typename V>
std::shared_ptr<Tweener<V>> Ended(V end, float duration) {
  // The getter and setter can be null because the tween is killed before it is returned: Advance,
  // Goto, Complete and Restart leave at once on a killed tween.
  auto t = std::make_shared<Tweener<V>>(nullptr, nullptr, end, duration);
  t->KillQuietly();
  return t;
}

// V is deduced from the end value, and it decides what is interpolated. That is why a rotation has
// to be turned into a Quaternion before the call if it is to move as one.
template <typename V, typename C, typename G, typename S>
std::shared_ptr<Tweener<V>> On(C* c, V end, float duration, G get, S set) {
  if (!c) return Ended(end, duration);
  // The lambdas hold a raw pointer, so c is also passed as the target: Advance and Seek test
  // whether the target is gone before they render. Leaving out that last argument would let the
  // lambdas outlive the component.
  return Tweens::To<V>([c, get] { return get(c); }, [c, set](const V& v) { set(c, v); }, end, duration, c);
}

}  // namespace

Vector3Tween DoMove(Transform* t, Vector3 end, float duration) {
  return On(t, end, duration, [](Transform* c) { return c->position(); },
            [](Transform* c, const Vector3& v) { c->SetPosition(v); });
}

// The axis is a template argument, so the lambdas can use it without capturing it. It indexes the
// vector: 0 is x, 1 is y, 2 is z.
template <int Axis>
FloatTween MoveAxis(Transform* t, float end, float duration, bool local) {
  if (local)
    return On(t, end, duration, [](Transform* c) { return c->localPosition()[Axis]; },
              [](Transform* c, const float& v) {
                // The position is read afresh at each step, so the other two axes keep whatever
                // they hold now. A tween on x and one on y can therefore run together on one
                // transform.
                Vector3 p = c->localPosition();
                p[Axis] = v;
                c->SetLocalPosition(p);
              });
  return On(t, end, duration, [](Transform* c) { return c->position()[Axis]; },
            [](Transform* c, const float& v) {
              // Same steps in world space, through position and SetPosition.
              Vector3 p = c->position();
              p[Axis] = v;
              c->SetPosition(p);
            });
}

FloatTween DoMoveX(Transform* t, float end, float duration) { return MoveAxis<0>(t, end, duration, false); }
FloatTween DoMoveY(Transform* t, float end, float duration) { return MoveAxis<1>(t, end, duration, false); }
FloatTween DoMoveZ(Transform* t, float end, float duration) { return MoveAxis<2>(t, end, duration, false); }
FloatTween DoLocalMoveX(Transform* t, float end, float duration) { return MoveAxis<0>(t, end, duration, true); }
FloatTween DoLocalMoveY(Transform* t, float end, float duration) { return MoveAxis<1>(t, end, duration, true); }

Vector3Tween DoLocalMove(Transform* t, Vector3 end, float duration) {
  return On(t, end, duration, [](Transform* c) { return c->localPosition(); },
            [](Transform* c, const Vector3& v) { c->SetLocalPosition(v); });
}

// The two modes make tweens of different value types, Vector3 and Quaternion, hence the common
// TweenPtr as the result.
TweenPtr DoRotate(Transform* t, Vector3 euler, float duration, RotateMode mode) {
  // The angles are interpolated as three numbers. From a y read as 350 to an end of 10 they fall
  // by 340 degrees, where the other mode turns through the 20 between them.
  if (mode == RotateMode::Beyond360)
    return On(t, euler, duration, [](Transform* c) { return c->eulerAngles(); },
              [](Transform* c, const Vector3& v) { c->SetEulerAngles(v); });
  // A quaternion holds no whole turns: an end of 720 degrees is the same rotation as 0, so from 0
  // nothing would turn.
  return On(t, Quaternion::Euler(euler), duration, [](Transform* c) { return c->rotation(); },
            [](Transform* c, const Quaternion& q) { c->SetRotation(q); });
}

TweenPtr DoLocalRotate(Transform* t, Vector3 euler, float duration, RotateMode mode) {
  if (mode == RotateMode::Beyond360)
    return On(t, euler, duration, [](Transform* c) { return c->localEulerAngles(); },
              [](Transform* c, const Vector3& v) { c->SetLocalEulerAngles(v); });
  return On(t, Quaternion::Euler(euler), duration, [](Transform* c) { return c->localRotation(); },
            [](Transform* c, const Quaternion& q) { c->SetLocalRotation(q); });
}

QuaternionTween DoRotateQuaternion(Transform* t, Quaternion end, float duration) {
  return On(t, end, duration, [](Transform* c) { return c->rotation(); },
            [](Transform* c, const Quaternion& q) { c->SetRotation(q); });
}

Vector3Tween DoScale(Transform* t, Vector3 end, float duration) {
  return On(t, end, duration, [](Transform* c) { return c->localScale(); },
            [](Transform* c, const Vector3& v) { c->SetLocalScale(v); });
}

// One number for all three axes; a scale that was uneven at the start becomes even at the end.
Vector3Tween DoScale(Transform* t, float end, float duration) { return DoScale(t, Vector3{end, end, end}, duration); }

Vector2Tween DoAnchorPos(UiRect* r, Vector2 end, float duration) {
  return On(r, end, duration, [](UiRect* c) { return c->anchoredPosition(); },
            [](UiRect* c, const Vector2& v) { c->SetAnchoredPosition(v); });
}

FloatTween DoAnchorPosY(UiRect* r, float end, float duration) {
  // x is taken from the rectangle at each step, so moving it sideways meanwhile is not undone.
  return On(r, end, duration, [](UiRect* c) { return c->anchoredPosition().y; },
            [](UiRect* c, const float& y) { c->SetAnchoredPosition(Vector2{c->anchoredPosition().x, y}); });
}

Vector2Tween DoSizeDelta(UiRect* r, Vector2 end, float duration) {
  return On(r, end, duration, [](UiRect* c) { return c->sizeDelta(); },
            [](UiRect* c, const Vector2& v) { c->SetSizeDelta(v); });
}

ColorTween DoColor(Graphic* g, Color end, float duration) {
  return On(g, end, duration, [](Graphic* c) { return c->color(); },
            [](Graphic* c, const Color& v) { c->SetColor(v); });
}

FloatTween DoFade(Graphic* g, float end, float duration) {
  return On(g, end, duration, [](Graphic* c) { return c->color().a; },
            [](Graphic* c, const float& a) {
              // Only alpha comes from the tween. Red, green and blue are those of the moment, so a
              // colour set while the fade runs is kept, and the result goes back through SetColor.
              Color col = c->color();
              col.a = a;
              c->SetColor(col);
            });
}

FloatTween DoFillAmount(Image* image, float end, float duration) {
  return On(image, end, duration, [](Image* c) { return c->fillAmount(); },
            [](Image* c, const float& v) { c->SetFillAmount(v); });
}

FloatTween DoFade(CanvasGroup* group, float end, float duration) {
  return On(group, end, duration, [](CanvasGroup* c) { return c->alpha; },
            [](CanvasGroup* c, const float& v) { c->alpha = v; });
}

FloatTween DoValue(Slider* slider, float end, float duration) {
  // Written with SetValue at each step, so listeners can be told many times during one tween, not
  // just at its end.
  return On(slider, end, duration, [](Slider* c) { return c->value(); },
            [](Slider* c, const float& v) { c->SetValue(v); });
}

ColorTween DoColor(SpriteRenderer* sprite, Color end, float duration) {
  return On(sprite, end, duration, [](SpriteRenderer* c) { return c->color; },
            [](SpriteRenderer* c, const Color& v) { c->color = v; });
}

FloatTween DoFade(SpriteRenderer* sprite, float end, float duration) {
  // The colour is a plain field here, so alpha is written in place with no copy of the rest.
  return On(sprite, end, duration, [](SpriteRenderer* c) { return c->color.a; },
            [](SpriteRenderer* c, const float& a) { c->color.a = a; });
}

}  // namespace engine::tween
