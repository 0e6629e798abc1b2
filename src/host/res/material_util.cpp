/*
 * Hands out a renderer's properties as a fresh block, or assigns a newly built one-property block
 * to the renderer; a null renderer is accepted throughout.
 */
#include "host/res/material_util.h"

namespace Common::Utils {

std::shared_ptr<engine::PropertyBlock> MaterialUtil::GetRendererPropertyBlock(engine::Renderer* renderer) {
  auto block = std::make_shared<engine::PropertyBlock>();
  if (renderer) renderer->GetPropertyBlock(*block);
  return block;
}

void MaterialUtil::SetRendererPropertyColor(engine::Renderer* renderer, const std::string& propertyName,
                                            engine::Color color) {
  if (!renderer) return;
  // Starts empty instead of from GetRendererPropertyBlock, so a texture set just before through
  // SetRendererPropertyTexture is gone once this colour is assigned.
  engine::PropertyBlock block;
  block.SetColor(propertyName, color);
  renderer->SetPropertyBlock(block);
}

void MaterialUtil::SetRendererPropertyTexture(engine::Renderer* renderer, const std::string& propertyName,
                                              engine::Texture* texture) {
  if (!renderer) return;
  engine::PropertyBlock block;
  block.SetTexture(propertyName, texture);
  renderer->SetPropertyBlock(block);
}

}  // namespace Common::Utils
