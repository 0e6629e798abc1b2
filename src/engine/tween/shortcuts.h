#pragma once
// Ready tweens on the engine's components, each targeting the component it drives (so it ends when
// the component goes and Kill/Complete by the component or its scene object find it). A null
// component gives an ended tween.
#include <memory>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/tween/tweener.h"

namespace engine {
class Transform;
class UiRect;
class Image;
class Graphic;
class CanvasGroup;
class Slider;
class SpriteRenderer;
}  // namespace engine

namespace engine::tween {

// Shortest: along the shorter arc to the end rotation. Beyond360: the Euler angles move as numbers, so
// 0 to 720 turns twice.
enum class RotateMode { Shortest = 0, Beyond360 = 1 };

using FloatTween = std::shared_ptr<Tweener<float>>;
using Vector2Tween = std::shared_ptr<Tweener<Vector2>>;
using Vector3Tween = std::shared_ptr<Tweener<Vector3>>;
using ColorTween = std::shared_ptr<Tweener<Color>>;
using QuaternionTween = std::shared_ptr<Tweener<Quaternion>>;

// Transforms: world and local position (all axes or one), rotation (Euler degrees), scale.
Vector3Tween DoMove(Transform* t, Vector3 end, float duration);
FloatTween DoMoveX(Transform* t, float end, float duration);
FloatTween DoMoveY(Transform* t, float end, float duration);
FloatTween DoMoveZ(Transform* t, float end, float duration);
Vector3Tween DoLocalMove(Transform* t, Vector3 end, float duration);
FloatTween DoLocalMoveX(Transform* t, float end, float duration);
FloatTween DoLocalMoveY(Transform* t, float end, float duration);
TweenPtr DoRotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Shortest);
TweenPtr DoLocalRotate(Transform* t, Vector3 euler, float duration, RotateMode mode = RotateMode::Shortest);
QuaternionTween DoRotateQuaternion(Transform* t, Quaternion end, float duration);
Vector3Tween DoScale(Transform* t, Vector3 end, float duration);
Vector3Tween DoScale(Transform* t, float end, float duration);

// UI rectangles: anchored position and size.
Vector2Tween DoAnchorPos(UiRect* r, Vector2 end, float duration);
FloatTween DoAnchorPosY(UiRect* r, float end, float duration);
Vector2Tween DoSizeDelta(UiRect* r, Vector2 end, float duration);

// Graphics (images, texts): colour and alpha; images: fill amount.
ColorTween DoColor(Graphic* g, Color end, float duration);
FloatTween DoFade(Graphic* g, float end, float duration);
FloatTween DoFillAmount(Image* image, float end, float duration);

FloatTween DoFade(CanvasGroup* group, float end, float duration);
// The slider's value, with its change notification.
FloatTween DoValue(Slider* slider, float end, float duration);

ColorTween DoColor(SpriteRenderer* sprite, Color end, float duration);
FloatTween DoFade(SpriteRenderer* sprite, float end, float duration);

}  // namespace engine::tween
