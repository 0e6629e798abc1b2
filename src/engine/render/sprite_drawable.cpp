// Sprite renderers: the sprite's rectangle of its texture around its pivot, tinted, flipped, projected
// by the camera (a quad with a corner outside the clip planes is not drawn).
#include <algorithm>

#include "engine/assets/material.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/drawables.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_cache.h"

namespace engine {
namespace {

void DrawSprite(Renderer& base, DrawContext& context) {
  auto& renderer = static_cast<SpriteRenderer&>(base);
  const Camera& camera = *context.camera;
  Material* material = renderer.drawnMaterial();
  PropertyBlock block;
  if (renderer.HasPropertyBlock()) renderer.GetPropertyBlock(block);
  const Color matColor = block.HasProperty("_Color") ? block.GetColor("_Color")
                         : material                 ? material->GetColor("_Color")
                                                    : Color{1, 1, 1, 1};
  const Color tint{renderer.color.r * matColor.r, renderer.color.g * matColor.g, renderer.color.b * matColor.b,
                   renderer.color.a * matColor.a};

  Sprite* sprite = renderer.sprite();
  const Texture* texture = nullptr;
  Rect rect;
  Vector2 pivot{0.5f, 0.5f};
  float ppu = 100;
  if (sprite) {
    texture = sprite->texture();
    rect = sprite->rect();
    pivot = sprite->pivot();
    ppu = sprite->pixelsPerUnit() > 0 ? sprite->pixelsPerUnit() : 100;
  } else {
    // No sprite: the material's main texture, whole, at 100 pixels per unit.
    texture = block.HasProperty("_MainTex") ? block.GetTexture("_MainTex") : material ? material->GetTexture("_MainTex") : nullptr;
    if (!texture) return;
    rect = Rect{0, 0, float(texture->width()), float(texture->height())};
  }
  const bool drawable = TextureCache::Drawable(texture);
  const float tw = drawable ? float(texture->width()) : 1, th = drawable ? float(texture->height()) : 1;
  if (!drawable && sprite) rect = Rect{0, 0, std::max(rect.width, 1.f), std::max(rect.height, 1.f)};

  const float w = rect.width / ppu, h = rect.height / ppu;
  float x0 = -pivot.x * w, x1 = x0 + w, y0 = -pivot.y * h, y1 = y0 + h;
  // Flipping mirrors the quad about the transform's origin; the texture goes with it.
  if (renderer.flipX) x0 = -x0, x1 = -x1;
  if (renderer.flipY) y0 = -y0, y1 = -y1;
  // Sprite rectangles count rows from the bottom; textures are uploaded top row first.
  const float u0 = rect.x / tw, u1 = (rect.x + rect.width) / tw;
  const float v0 = 1 - rect.y / th, v1 = 1 - (rect.y + rect.height) / th;

  const Matrix4x4& m = renderer.transform()->localToWorldMatrix();
  const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
  const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0};
  DrawVertex q[4];
  for (int i = 0; i < 4; ++i) {
    const Vector3 s = camera.WorldToScreenPoint(m.MultiplyPoint3x4(corners[i]));
    if (s.z < camera.nearClipPlane || s.z > camera.farClipPlane) return;
    DrawVertex& v = q[i];
    if (drawable) {
      v.x = s.x, v.y = s.y, v.u = us[i], v.v = vs[i];
    } else {
      v = context.PlaceholderVertex(s.x, s.y);
    }
    // Perspective: texture coordinates interpolate in view space, not on the screen.
    v.w = camera.orthographic ? 1 : std::max(s.z, 1e-6f);
    v.r = tint.r, v.g = tint.g, v.b = tint.b, v.a = tint.a;
  }
  if (tint.a <= 0) return;
  ++context.stats.sprites;
  const TextureId id = drawable ? context.textures.Get(texture) : context.textures.Placeholder();
  DrawState state = context.StateFor(material, renderer.HasPropertyBlock() ? &block : nullptr, id, "Default", renderer.sortingLayer);
  // Opaque pixels over whatever is there: no blending needed (the default program only; others may fade).
  if (tint.a >= 1 && !state.uniforms && context.textures.Opaque(id)) state.blend = BlendMode::Replace;
  context.batcher.SetState(state);
  context.batcher.AddQuad(q[0], q[1], q[2], q[3]);
}

const bool registered = (RegisterRendererDrawable(typeid(SpriteRenderer), DrawSprite), true);

}  // namespace
}  // namespace engine
