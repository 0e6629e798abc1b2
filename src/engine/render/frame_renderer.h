#pragma once
// Draws a frame of the world into an RGBA image at the screen size, on the CPU with cairo. Order (see
// docs/rendering.md): cameras by depth, each clearing its viewport and drawing its sprite renderers and
// camera/world canvases sorted by sorting layer, order and distance; then screen-overlay canvases by
// sorting order. Nothing here runs unless a frame is asked for.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

#include "engine/core/math/color.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/render/texture_cache.h"


namespace engine {

class Camera;
class Canvas;
class FontFace;
class Graphic;
class ScreenProjector;
class SpriteRenderer;
class Text;
class Texture;
class World;

class FrameRenderer {
 public:
  FrameRenderer();
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Draws the world's loaded scenes at the current screen size.
  void Render(World& world);

  int width() const { return width_; }
  int height() const { return height_; }
  // The last frame as RGBA8, rows top to bottom, not premultiplied.
  std::vector<uint8_t> Rgba() const;
  // The last frame as a PNG file, written whole or not at all; false with the reason.
  bool WritePng(const std::string& path, std::string& error) const;
  // The premultiplied BGRA rows of the last frame (cairo's layout), for a window to show.
  const unsigned char* data() const;
  int stride() const;

  struct Stats {
    int cameras = 0, sprites = 0, canvases = 0, quads = 0, glyphs = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  struct Quad;
  void DrawCamera(Camera& camera, const std::vector<SpriteRenderer*>& sprites, const std::vector<Canvas*>& canvases);
  void DrawSprite(SpriteRenderer& sprite, const Camera& camera);
  void DrawCanvas(Canvas& canvas, const ScreenProjector* camera);
  void DrawGraphic(Graphic& graphic, const ScreenProjector* camera);
  void DrawText(Text& text, const ScreenProjector* camera, float alpha);
  void DrawQuad(const Quad& q, cairo_pattern_t* texture, int textureW, int textureH, float alpha, const Color& flat);
  bool ClipToMasks(Graphic& graphic, const ScreenProjector* camera);
  cairo_font_face_t* FontFor(const FontFace* face, int style);
  void Resize(int width, int height);

  int width_ = 0, height_ = 0;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  TextureCache textures_;
  struct Font;
  std::map<std::pair<const FontFace*, int>, std::unique_ptr<Font>> fonts_;
  std::vector<cairo_glyph_t> glyphBuffer_;
  Stats stats_;
};

}  // namespace engine
