/*
 * Builds render textures over zeroed four-byte pixels and holds the single active one for the
 * whole process.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

namespace engine {
namespace {
Ref<RenderTexture> g_active;
}

// Sides are clamped again for the buffer, so 0 x 5 gives 1 x 5 and 20 bytes.
RenderTexture::RenderTexture(int width, int height, int depth)
    : Texture(std::max(1, width), std::max(1, height),
              std::vector<uint8_t>(static_cast<size_t>(std::max(1, width)) * static_cast<size_t>(std::max(1, height)) * 4, 0)),
      depth_(depth) {}

RenderTexture* RenderTexture::active() { return g_active.get(); }
void RenderTexture::SetActive(RenderTexture* texture) { g_active = Ref<RenderTexture>(texture); }

}  // namespace engine
