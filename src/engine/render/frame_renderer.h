#pragma once
// Draws a frame of the world through the graphics device into its frame target at the screen size.
// Order (see docs/rendering.md): cameras by depth, each clearing its viewport and drawing its renderers and
// camera/world canvases sorted by sorting layer, order and distance; then screen-overlay canvases by
// sorting order. Nothing here runs unless a frame is asked for; the device (headless unless a window gave
// its own context) is made on the first frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/rect.h"
#include "engine/core/object.h"
#include "engine/render/drawables.h"
#include "engine/render/render_texture.h"
#include "engine/render/render_device.h"

namespace engine {

class Batcher;
class Camera;
class Canvas;
class GlyphAtlas;
class Graphic;
class Light2D;
class Renderer;
class Texture;
class TextureCache;
class World;

class FrameRenderer {
 public:
  using ContextFactory = std::function<std::unique_ptr<GraphicsContext>(std::string& error)>;
  // Headless by default; a factory (a window's, or a test's) makes the context instead.
  FrameRenderer();
  explicit FrameRenderer(ContextFactory factory);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Draws the world's loaded scenes at the current screen size; false (the reason logged once) when no
  // device can be made.
  bool Render(World& world);
  // Draws one camera now into its target texture (or the frame), outside the frame's own drawing.
  bool RenderCamera(World& world, Camera& camera);
  // The pixels of a render texture (as drawn so far), RGBA8 top row first, straight alpha; false when it
  // was never drawn into.
  bool ReadTarget(const RenderTexture& texture, std::vector<uint8_t>& out);
  // Copies `source` (pixels, origin bottom-left) of the active render texture, or of the last frame when
  // none is active, into `texture` at (destX, destY) from its bottom-left; Apply uploads the change.
  bool ReadPixels(Texture& texture, const Rect& source, int destX, int destY);
  // Drops the device and draws from now on with `context` (a window's).
  void UseContext(std::unique_ptr<GraphicsContext> context);

  int width() const { return width_; }
  int height() const { return height_; }
  // The last frame as RGBA8, rows top to bottom, not premultiplied.
  std::vector<uint8_t> Rgba() const;
  void ReadRgba(std::vector<uint8_t>& out) const;
  // The last frame as a PNG file, written whole or not at all; false with the reason.
  bool WritePng(const std::string& path, std::string& error) const;
  // Shows the last frame in the context's window, scaled to `width` x `height`.
  void Present(int width, int height);

  using Stats = FrameStats;
  const Stats& stats() const { return stats_; }
  // The device, once a frame has made it (null before, or when it cannot be made).
  RenderDevice* device() const { return device_.get(); }
  const std::string& error() const { return error_; }

 private:
  struct Item;
  struct Target {
    Ref<RenderTexture> texture;
    TargetId target = 0;
    TextureId colour = 0;
  };
  bool EnsureDevice();
  void Scan(World& world);
  TargetId TargetFor(RenderTexture& texture);
  void DropGoneTargets();
  void DrawCameraInto(Camera& camera);
  void ReadBound(int width, int height, std::vector<uint8_t>& out) const;
  void DrawCamera(Camera& camera);
  void DrawCanvas(Canvas& canvas, const ScreenProjector* projector);
  void DrawGraphic(Graphic& graphic);
  bool ClipToMasks(Graphic& graphic);

  ContextFactory factory_;
  std::unique_ptr<GraphicsContext> pendingContext_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<GlyphAtlas> glyphs_;
  std::unique_ptr<Batcher> batcher_;
  std::unique_ptr<DrawContext> context_;
  bool failed_ = false;
  std::string error_;
  int width_ = 0, height_ = 0;
  Stats stats_;
  // Per-frame lists, kept to reuse their memory.
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<Canvas*> canvases_;
  std::vector<Light2D*> lights_;
  std::vector<Item> items_;
  mutable std::vector<uint8_t> readback_;
  std::map<int, Target> targets_;
};

}  // namespace engine
