#pragma once
// Draws a sprite at its transform: tinted by a colour (times the material's), flipped on either axis, and
// sorted by sorting layer, then order in layer, then distance from the camera (farther first).
#include "engine/assets/texture.h"
#include "engine/core/math/color.h"
#include "engine/render/renderer.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  Sprite* sprite() const { return sprite_.get(); }
  void SetSprite(Sprite* s) { sprite_ = Ref<Sprite>(s); }
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;

 private:
  Ref<Sprite> sprite_;
};

}  // namespace engine
