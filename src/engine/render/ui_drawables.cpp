// UI graphics: images (their sprite's texture), raw images (their texture) and text (glyphs from the
// atlas), each in the vertex colours the toolkit built, times the canvas groups' alpha.
#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/drawables.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Every vertex fully opaque: with an opaque texture the graphic needs no blending.
bool OpaqueColours(Graphic& graphic) {
  for (const UiVertex& v : graphic.mesh().vertices)
    if (v.color.a < 1) return false;
  return true;
}

void DrawTextured(Graphic& graphic, DrawContext& context, float alpha, const Texture* texture) {
  const bool drawable = TextureCache::Drawable(texture);
  const TextureId id = drawable ? context.textures.Get(texture) : context.textures.Placeholder();
  DrawState state = context.StateFor(graphic.material(), nullptr, id);
  if (!state.uniforms && alpha >= 1 && context.textures.Opaque(id) && OpaqueColours(graphic)) state.blend = BlendMode::Replace;
  context.batcher.SetState(state);
  DrawGraphicMesh(graphic, context, alpha, id, !drawable);
}

// Plain colour: the white texel, and no blending when every vertex is opaque.
void DrawPlain(Graphic& graphic, DrawContext& context, float alpha) {
  const TextureId white = context.textures.White();
  DrawState state = context.StateFor(graphic.material(), nullptr, white, "Color");
  if (!state.uniforms && alpha >= 1 && OpaqueColours(graphic)) state.blend = BlendMode::Replace;
  context.batcher.SetState(state);
  DrawGraphicMesh(graphic, context, alpha, white, false);
}

void DrawImage(Graphic& graphic, DrawContext& context, float alpha) {
  auto& image = static_cast<Image&>(graphic);
  Sprite* s = image.overrideSprite() ? image.overrideSprite() : image.sprite();
  if (!s) {
    DrawPlain(graphic, context, alpha);
    return;
  }
  DrawTextured(graphic, context, alpha, s->texture());
}

void DrawRawImage(Graphic& graphic, DrawContext& context, float alpha) {
  auto& raw = static_cast<RawImage&>(graphic);
  const Texture* texture = raw.texture();
  if (!texture) {
    DrawPlain(graphic, context, alpha);
    return;
  }
  DrawTextured(graphic, context, alpha, texture);
}

void DrawText(Graphic& graphic, DrawContext& context, float alpha) {
  auto& text = static_cast<Text&>(graphic);
  const FontFace* face = text.face();
  if (!face) return;
  const auto& glyphs = text.generator().glyphs();
  if (glyphs.empty()) return;
  const Matrix4x4& m = text.transform()->localToWorldMatrix();
  GlyphAtlas& atlas = context.glyphs;
  const float inv = 1.f / float(atlas.size());
  context.batcher.SetState(context.StateFor(text.material(), nullptr, atlas.texture(), "Text"));
  float pixels = 0, lastSize = -1;
  for (const TextGlyph& g : glyphs) {
    ++context.stats.glyphs;
    const Vector3 p = context.ToScreen(m.MultiplyPoint3x4(Vector3{g.baseline.x, g.baseline.y, 0}));
    if (g.fontSize != lastSize) {
      // The size on screen: the em's height through the projection.
      const Vector3 up = context.ToScreen(m.MultiplyPoint3x4(Vector3{g.baseline.x, g.baseline.y + g.fontSize, 0}));
      pixels = std::hypot(up.x - p.x, up.y - p.y);
      lastSize = g.fontSize;
    }
    const float a = g.color.a * alpha;
    if (pixels <= 0.1f || a <= 0) continue;
    bool full = false;
    const GlyphAtlas::Glyph* cell = atlas.Find(face, static_cast<int>(g.style), pixels, g.glyph, full);
    if (full) {
      // Draw what uses the atlas so far, then start it over.
      const DrawState state = context.batcher.state();
      context.Flush();
      atlas.Reset();
      context.batcher.SetState(state);
      cell = atlas.Find(face, static_cast<int>(g.style), pixels, g.glyph, full);
    }
    if (!cell || cell->width <= 0 || cell->height <= 0) continue;
    // Glyphs sit on whole pixels, so their coverage lands on the screen texel for texel.
    const float x0 = std::round(p.x) + float(cell->left), yTop = std::round(p.y) + float(cell->top);
    const float x1 = x0 + float(cell->width), yBottom = yTop - float(cell->height);
    const float u0 = float(cell->x) * inv, u1 = float(cell->x + cell->width) * inv;
    const float v0 = float(cell->y) * inv, v1 = float(cell->y + cell->height) * inv;
    auto vertex = [&](float x, float y, float u, float v) {
      DrawVertex d;
      d.x = x, d.y = y, d.u = u, d.v = v;
      d.r = g.color.r, d.g = g.color.g, d.b = g.color.b, d.a = a;
      return d;
    };
    context.batcher.AddQuad(vertex(x0, yBottom, u0, v1), vertex(x0, yTop, u0, v0), vertex(x1, yTop, u1, v0),
                            vertex(x1, yBottom, u1, v1));
  }
}

const bool registered = (RegisterGraphicDrawable(typeid(Image), DrawImage),
                         RegisterGraphicDrawable(typeid(RawImage), DrawRawImage),
                         RegisterGraphicDrawable(typeid(Text), DrawText), true);

}  // namespace
}  // namespace engine
