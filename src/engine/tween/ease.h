#pragma once
// Easing curves: progress in [0, 1] to eased progress (0 at 0, 1 at 1; back and elastic overshoot).
#include <string>

namespace engine::tween {

enum class Ease {
  Unset = 0,  // the tween takes the default easing
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InCirc, OutCirc, InOutCirc,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Out quad: quick to start, soft to land; what a tween without an easing of its own takes.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);
// "Linear", "InOutCirc", ... ; false for an unknown name.
bool ParseEase(const std::string& name, Ease& out);
const char* EaseName(Ease ease);

}  // namespace engine::tween
