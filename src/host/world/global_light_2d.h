#pragma once
// The values of a global 2D light as the room's lighting sets them: a colour and an intensity over the
// whole scene. Plain data on a scene object; the renderer's 2D-lit drawing reads it.
#include "engine/core/component.h"
#include "engine/core/math/color.h"

namespace Game {

class GlobalLight2D : public engine::Component {
 public:
  engine::Color color{1, 1, 1, 1};
  float intensity = 1;
};

}  // namespace Game
