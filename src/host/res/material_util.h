#pragma once
// Renderer property operations for scripts. Setting a colour or a texture replaces the renderer's whole
// property block with one holding just that property.
#include <memory>
#include <string>

#include "engine/core/math/color.h"
#include "engine/render/renderer.h"

namespace Common::Utils {

class MaterialUtil {
 public:
  // A new block with the renderer's current per-renderer properties (empty for no renderer).
  static std::shared_ptr<engine::PropertyBlock> GetRendererPropertyBlock(engine::Renderer* renderer);
  static void SetRendererPropertyColor(engine::Renderer* renderer, const std::string& propertyName, engine::Color color);
  static void SetRendererPropertyTexture(engine::Renderer* renderer, const std::string& propertyName,
                                         engine::Texture* texture);
};

}  // namespace Common::Utils
