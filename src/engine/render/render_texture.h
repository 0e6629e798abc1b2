#pragma once
// A texture cameras draw into (a camera's target texture) and that sprites and raw images then show. Its
// pixels live on the device; reading them back (Texture::ReadPixels through the renderer) copies them into
// a writable texture. The active render texture is what such a read-back reads (none: the frame).
#include "engine/assets/texture.h"

namespace engine {

class RenderTexture : public Texture {
 public:
  // `depth`: bits of depth buffer asked for (0, 16 or 24); drawing always has a stencil as well.
  RenderTexture(int width, int height, int depth = 24);
  int depth() const { return depth_; }
  Asset* Clone() const override { return new RenderTexture(width(), height(), depth_); }

  static RenderTexture* active();
  static void SetActive(RenderTexture* texture);

 private:
  int depth_;
};

}  // namespace engine
