// The tween facade for scripts: Common.Utils.TweenUtil.
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/lua/bind.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "host/world/tween_util.h"

namespace Common::Utils {

// Makes the TweenUtil functions callable from Lua as members of Common.Utils.TweenUtil. Each entry
// pairs a function pointer, which the compiler checks, with a name in plain text, which it does
// not: after renaming a C++ function, keep the text as it is or the scripts that call it break. A
// function added to the class stays out of reach of scripts until it gets an entry here. The
// facade's header only forward-declares the engine classes in these signatures; the engine headers
// included above bring in their definitions.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<TweenUtil>("Common.Utils.TweenUtil")
      .staticMethod<&TweenUtil::PlayTween>("PlayTween")
      .staticMethod<&TweenUtil::RestartTween>("RestartTween")
      .staticMethod<&TweenUtil::IsTweenPlaying>("IsTweenPlaying")
      .staticMethod<&TweenUtil::GetTweenerTo>("GetTweenerTo")
      .staticMethod<&TweenUtil::PlayDoPath>("PlayDoPath")
      .staticMethod<&TweenUtil::TweenMoveY>("TweenMoveY")
      .staticMethod<&TweenUtil::TweenLocalMoveX>("TweenLocalMoveX")
      .staticMethod<&TweenUtil::TweenMove>("TweenMove")
      .staticMethod<&TweenUtil::TweenScale>("TweenScale")
      .staticMethod<&TweenUtil::TweenRotate>("TweenRotate")
      .staticMethod<&TweenUtil::TweenMoveUI>("TweenMoveUI")
      .staticMethod<&TweenUtil::TweenMoveUIY>("TweenMoveUIY")
      .staticMethod<&TweenUtil::TweenRotateUI>("TweenRotateUI")
      .staticMethod<&TweenUtil::TweenImageFillAmountUI>("TweenImageFillAmountUI")
      .staticMethod<&TweenUtil::TweenGuideChange>("TweenGuideChange")
      .staticMethod<&TweenUtil::TweenPath>("TweenPath")
      .staticMethod<&TweenUtil::DoTipsNote>("DoTipsNote")
      .staticMethod<&TweenUtil::DoFlyIconsMove>("DoFlyIconsMove")
      .staticMethod<&TweenUtil::DoUiImageTransparency>("DoUiImageTransparency")
      .staticMethod<&TweenUtil::DoSpriteRendererTransparency>("DoSpriteRendererTransparency")
      .staticMethod<&TweenUtil::DoSpriteRenderersTransparency>("DoSpriteRenderersTransparency")
      .staticMethod<&TweenUtil::DoUISliderValueChange>("DoUISliderValueChange")
      .staticMethod<&TweenUtil::SpriteColorChange>("SpriteColorChange");
}

}  // namespace Common::Utils
