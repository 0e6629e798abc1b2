#pragma once
// The scripts' ready-made animations of scene objects and UI (moves, scales, rotations, fades, fills,
// paths, fly-to-target icons, slider runs) on the engine's tweens. Each call starts its tween and
// returns; the end is reported as a script event named by the caller's `cmd`. A missing object the
// operation needs is a script error; a tween whose object is destroyed ends without its event.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"

namespace engine {
class SceneObject;
class Transform;
class UiRect;
class Image;
class Text;
class Slider;
class SpriteRenderer;
}  // namespace engine

namespace Common::Utils {

class TweenUtil {
 public:
  // The object's authored tween (its tween-animation component).
  static void PlayTween(engine::SceneObject* go, const std::string& cmd);
  static void RestartTween(engine::SceneObject* go);
  static bool IsTweenPlaying(engine::SceneObject* go);
  static void GetTweenerTo(engine::SceneObject* go);
  // The object's authored path.
  static void PlayDoPath(engine::SceneObject* go, const std::string& onPlay, const std::string& onComplete,
                         const std::string& playPara, const std::string& completePara);

  static void TweenMoveY(engine::SceneObject* go, const std::string& cmd);
  static void TweenLocalMoveX(engine::SceneObject* go, float offset, float duration, const std::string& cmd);
  static void TweenMove(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd,
                        bool isRotate);
  static void TweenScale(engine::Transform* transform, engine::Vector3 endValue, float duration, const std::string& cmd);
  static void TweenRotate(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd);
  static void TweenMoveUI(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd);
  static void TweenMoveUIY(engine::SceneObject* go, float endValue, float duration, const std::string& cmd);
  static void TweenRotateUI(engine::SceneObject* go, engine::Vector3 endValue, float duration, const std::string& cmd);
  static void TweenImageFillAmountUI(engine::Image* image, float endValue, float duration, const std::string& cmd);
  static void TweenGuideChange(engine::UiRect* tran, engine::Vector2 goalSize, float defaultWidth, float defaultHight);
  static void TweenPath(engine::SceneObject* go, const std::vector<engine::Vector3>& path, float duration,
                        const std::string& cmd);
  static void DoTipsNote(engine::SceneObject* go, engine::Text* txt, const std::string& cmd);
  static void DoFlyIconsMove(engine::SceneObject* node, engine::Vector3 posFrom, engine::SceneObject* goal,
                             const std::optional<std::string>& cmd);
  static void DoUiImageTransparency(engine::Image* image, float endValue, float duration, const std::string& cmd);
  static void DoSpriteRendererTransparency(engine::SceneObject* parentGo, float endValue, float duration, bool isShow,
                                           const std::string& cmd);
  static void DoSpriteRenderersTransparency(const std::vector<engine::SceneObject*>& parentGo, float endValue,
                                            float duration, bool isShow, const std::string& cmd);
  static int DoUISliderValueChange(engine::Slider* slider, float targetValue, float time);
  static void SpriteColorChange(engine::SpriteRenderer* sp, engine::Color c, float d);
};

}  // namespace Common::Utils
