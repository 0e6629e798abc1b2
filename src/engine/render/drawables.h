#pragma once
// How a kind of drawable plugs into the frame renderer: it registers a draw function for its component
// type (a renderer sorted among a camera's items, or a UI graphic drawn in its canvas's order), and the
// function turns the component into triangles for the batcher. The core of the renderer knows no kind by
// name; a new kind (tilemap, skeleton, particles) adds its own file with one registration.
#include <typeindex>

#include "engine/core/math/color.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/render/batcher.h"
#include "engine/render/render_device.h"

namespace engine {

class Camera;
class GlyphAtlas;
class Light2D;
class Graphic;
class Material;
class PropertyBlock;
class Renderer;
class ScreenProjector;
class Texture;
class TextureCache;

struct FrameStats {
  int cameras = 0, sprites = 0, canvases = 0, quads = 0, glyphs = 0;
  long long drawCalls = 0;
};

// What a draw function works with. Positions it hands the batcher are in target pixels, origin bottom-left.
class DrawContext {
 public:
  DrawContext(RenderDevice& device, Batcher& batcher, TextureCache& textures, GlyphAtlas& glyphs, FrameStats& stats)
      : device(device), batcher(batcher), textures(textures), glyphs(glyphs), stats(stats) {}

  RenderDevice& device;
  Batcher& batcher;
  TextureCache& textures;
  GlyphAtlas& glyphs;
  FrameStats& stats;
  const Camera* camera = nullptr;            // the camera drawing, or null for screen-overlay canvases
  const ScreenProjector* projector = nullptr;  // world to screen for UI; null: UI is in screen pixels already
  ScissorRect clip;                          // the camera's viewport and the masks above a graphic
  StencilState stencil;                      // the stencil test the masks above a graphic ask for
  int targetHeight = 0;
  const std::vector<Light2D*>* lights = nullptr;  // the enabled global 2D lights, hierarchy order

  // World to target pixels through the projector (identity when none).
  Vector3 ToScreen(const Vector3& world) const;
  // The state of a draw: the material's program (the default for none or an unknown one), `texture`, and
  // the context's clip and stencil. The material's properties reach the program's uniforms.
  // A 2D-lit program also gets the colour and intensity of the light over `sortingLayer`.
  DrawState StateFor(const Material* material, const PropertyBlock* block, TextureId texture,
                     const char* fallback = "Default", int sortingLayer = 0);
  // Texture coordinates of the placeholder checkerboard at a screen point (fixed on screen).
  DrawVertex PlaceholderVertex(float x, float y) const;
  // Flushes the batcher (and the glyph atlas's new glyphs first).
  void Flush();

  // Uniform values built this frame, kept until the frame's draws are submitted.
  UniformValues& NewUniforms();
  void ReleaseUniforms() { uniformsUsed_ = 0; }

 private:
  std::vector<std::unique_ptr<UniformValues>> uniforms_;
  size_t uniformsUsed_ = 0;
};

using RendererDrawFunction = void (*)(Renderer& renderer, DrawContext& context);
using GraphicDrawFunction = void (*)(Graphic& graphic, DrawContext& context, float alpha);

void RegisterRendererDrawable(std::type_index type, RendererDrawFunction draw);
void RegisterGraphicDrawable(std::type_index type, GraphicDrawFunction draw);
// The draw function of exactly this type, or null.
RendererDrawFunction FindRendererDrawable(std::type_index type);
GraphicDrawFunction FindGraphicDrawable(std::type_index type);
// Graphics of a kind nobody registered: their mesh in its vertex colours.
void DrawGraphicMesh(Graphic& graphic, DrawContext& context, float alpha, TextureId texture, bool placeholder);

}  // namespace engine
