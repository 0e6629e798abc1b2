/*
 * Draws the world's cameras and canvases into the frame or into render textures, and reads the
 * pixels back. The device is created on the first draw; each draw then scans the scenes into flat
 * lists, sorts them and passes the items to their draw functions, which fill the batcher. Batches
 * wait until a flush, while clears and target changes reach the device directly, so the pending
 * batches are flushed before either. The draw context carries clip, stencil and projector from
 * step to step, and code that narrows them must restore or reset them.
 */
#include "engine/render/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/texture.h"
#include "engine/core/atomic_file.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/batcher.h"
#include "engine/render/camera.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/light_2d.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// The pixels of a rectangle, rounded to the pixel grid (pixels whose centres it covers).
ScissorRect PixelsOf(float x0, float y0, float x1, float y1) {
  // Both edges are rounded and the size is their difference, so neighbouring rectangles share an
  // edge without gap or overlap: 10.4 to 20.6 gives x 10 and width 11.
  const int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
  const int ix1 = static_cast<int>(std::lround(x1)), iy1 = static_cast<int>(std::lround(y1));
  return ScissorRect{ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0), true};
}

// A disabled rectangle means no limit, so the other one is returned. Rectangles that do not meet
// give a size of 0 but stay enabled, which still means draw nothing. Spans 0..100 and 80..180 give
// x 80, width 20.
ScissorRect Intersect(const ScissorRect& a, const ScissorRect& b) {
  if (!a.enabled) return b;
  if (!b.enabled) return a;
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return ScissorRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0), true};
}

}  // namespace

// One thing to draw for a camera, with its sort keys. Either renderer and draw are set or canvas
// is, and the drawing loop tells them apart by renderer.
struct FrameRenderer::Item {
  int layer, order;
  float distance;
  Renderer* renderer;
  RendererDrawFunction draw;
  Canvas* canvas;
};

FrameRenderer::FrameRenderer() : FrameRenderer(ContextFactory(CreateHeadlessContext)) {}
FrameRenderer::FrameRenderer(ContextFactory factory) : factory_(std::move(factory)) {}

FrameRenderer::~FrameRenderer() {
  // Device objects go before the device.
  if (device_)
    for (auto& [id, t] : targets_) device_->DestroyTarget(t.target), device_->DestroyTexture(t.colour);
  targets_.clear();
  // The reverse of the order in which EnsureDevice creates them, as the context refers to the
  // other three and all of them to the device.
  context_.reset();
  batcher_.reset();
  glyphs_.reset();
  textures_.reset();
  device_.reset();
}

// Drops everything tied to the old device; the new one is made from this context at the next draw.
// Clearing the failure lets drawing be tried again after an earlier error.
void FrameRenderer::UseContext(std::unique_ptr<GraphicsContext> context) {
  if (device_)
    for (auto& [id, t] : targets_) device_->DestroyTarget(t.target), device_->DestroyTexture(t.colour);
  targets_.clear();
  context_.reset();
  batcher_.reset();
  glyphs_.reset();
  textures_.reset();
  device_.reset();
  pendingContext_ = std::move(context);
  failed_ = false;
  error_.clear();
}

bool FrameRenderer::EnsureDevice() {
  if (device_) return true;
  // A failure is remembered, so a machine that cannot draw logs one error instead of one per
  // frame.
  if (failed_) return false;
  std::string why;
  // A context given by UseContext is moved out and so used once; without one the factory makes it.
  std::unique_ptr<GraphicsContext> context = pendingContext_ ? std::move(pendingContext_) : factory_(why);
  if (context) device_ = CreateGlesDevice(std::move(context), why);
  if (!device_) {
    failed_ = true;
    error_ = "cannot draw frames: " + why;
    Log::Error(error_);
    return false;
  }
  textures_ = std::make_unique<TextureCache>(*device_);
  glyphs_ = std::make_unique<GlyphAtlas>(*device_);
  batcher_ = std::make_unique<Batcher>(*device_);
  context_ = std::make_unique<DrawContext>(*device_, *batcher_, *textures_, *glyphs_, stats_);
  return true;
}

namespace {

// Walks the tree with parents before children and siblings in order. The lists therefore come out
// in hierarchy order, which the later stable sorts keep between equal items. An inactive object
// ends its whole branch.
void Collect(Transform* t, std::vector<Camera*>& cameras, std::vector<Renderer*>& renderers,
             std::vector<Canvas*>& canvases, std::vector<Light2D*>& lights) {
  SceneObject* o = t->sceneObject();
  if (!o->activeInHierarchy()) return;
  for (auto& c : o->components()) {
    Component* comp = c.get();
    if (comp->destroyRequested()) continue;
    if (auto* r = dynamic_cast<Renderer*>(comp)) {
      if (r->enabled) renderers.push_back(r);
    } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
      if (cam->isActiveAndEnabled()) cameras.push_back(cam);
    } else if (auto* cv = dynamic_cast<Canvas*>(comp)) {
      if (cv->isActiveAndEnabled()) canvases.push_back(cv);
    } else if (auto* light = dynamic_cast<Light2D*>(comp)) {
      if (light->isActiveAndEnabled()) lights.push_back(light);
    }
  }
  for (Transform* child : t->children()) Collect(child, cameras, renderers, canvases, lights);
}

}  // namespace

// Rebuilds the lists from nothing, because they hold plain pointers that do not keep components
// alive between draws.
void FrameRenderer::Scan(World& world) {
  cameras_.clear(), renderers_.clear(), canvases_.clear(), lights_.clear();
  for (Scene* scene : world.LoadedScenes())
    for (SceneObject* root : scene->roots()) Collect(root->transform(), cameras_, renderers_, canvases_, lights_);
  context_->lights = &lights_;
}

// Returns the device target for a render texture, creating it on first use, or 0 when that fails.
// The object is compared as well as its id, so an entry left by another texture under the same id
// is replaced. Creation leaves target 0 bound, so the caller must bind the result itself.
TargetId FrameRenderer::TargetFor(RenderTexture& texture) {
  auto it = targets_.find(texture.GetInstanceID());
  if (it != targets_.end() && it->second.texture.get() == &texture) return it->second.target;
  if (it != targets_.end()) {
    device_->DestroyTarget(it->second.target);
    device_->DestroyTexture(it->second.colour);
    targets_.erase(it);
  }
  Target t;
  std::string error;
  t.target = device_->CreateTarget(texture.width(), texture.height(), t.colour, error);
  if (!t.target) {
    Log::Error("cannot draw into the render texture " + texture.name() + ": " + error);
    return 0;
  }
  t.texture = Ref<RenderTexture>(&texture);
  // Registers the colour texture with the cache, so draws that use this render texture can find
  // what the cameras painted.
  textures_->SetDeviceTexture(&texture, t.colour);
  // A new texture starts clear.
  device_->BindTarget(t.target);
  device_->Clear(ScissorRect{}, 0, 0, 0, 0, true);
  device_->BindTarget(0);
  targets_[texture.GetInstanceID()] = t;
  return t.target;
}

// Destroys the device objects of render textures that no longer exist. erase returns the next
// entry, so the loop advances only past entries it keeps.
void FrameRenderer::DropGoneTargets() {
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (it->second.texture) {
      ++it;
      continue;
    }
    device_->DestroyTarget(it->second.target);
    device_->DestroyTexture(it->second.colour);
    it = targets_.erase(it);
  }
}

void FrameRenderer::DrawCameraInto(Camera& camera) {
  RenderTexture* texture = camera.targetTexture();
  const TargetId target = texture ? TargetFor(*texture) : 0;
  if (texture && !target) return;
  // Batches still waiting belong to the target bound so far, so they must be submitted before the
  // switch.
  context_->Flush();
  device_->BindTarget(target);
  context_->targetHeight = device_->targetHeight();
  DrawCamera(camera);
  device_->BindTarget(0);
  // Placeholder texture rows count from the target's height, so the frame's own height is put back
  // for what follows.
  context_->targetHeight = height_;
}

// Draws a single camera on request, outside the normal frame. It neither resets the statistics nor
// clears the whole frame, so what was drawn before stays, apart from what the camera itself clears
// or covers.
bool FrameRenderer::RenderCamera(World& world, Camera& camera) {
  if (!EnsureDevice()) return false;
  width_ = std::max(1, Screen::width());
  height_ = std::max(1, Screen::height());
  device_->ResizeFrame(width_, height_);
  Scan(world);
  DrawCameraInto(camera);
  context_->Flush();
  return true;
}

bool FrameRenderer::Render(World& world) {
  if (!EnsureDevice()) return false;
  // At least one pixel, so a screen without a size still gives a valid frame.
  width_ = std::max(1, Screen::width());
  height_ = std::max(1, Screen::height());
  device_->ResizeFrame(width_, height_);
  device_->BindTarget(0);
  stats_ = {};
  device_->ResetDrawCalls();
  textures_->Sweep();
  DropGoneTargets();
  context_->targetHeight = height_;
  Scan(world);

  // Cameras of equal depth stay in hierarchy order.
  std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  // The frame starts black, unless the first screen camera clears all of it anyway.
  Camera* first = nullptr;
  for (Camera* c : cameras_)
    if (!c->targetTexture()) {
      first = c;
      break;
    }
  // Compared after rounding to pixels, so a viewport that misses the edge by a fraction of a pixel
  // can still count as covering the frame.
  const bool coveredByFirst = first &&
                              (first->clearFlags == Camera::ClearFlags::SolidColor || first->clearFlags == Camera::ClearFlags::Skybox) &&
                              PixelsOf(first->pixelRect().x, first->pixelRect().y, first->pixelRect().xMax(), first->pixelRect().yMax()) ==
                                  ScissorRect{0, 0, width_, height_, true};
  if (!coveredByFirst) device_->Clear(ScissorRect{}, 0, 0, 0, 1, true);
  // Cameras drawing into textures go first, so that what shows their textures shows this frame's picture.
  for (Camera* camera : cameras_)
    if (camera->targetTexture()) DrawCameraInto(*camera);
  for (Camera* camera : cameras_)
    if (!camera->targetTexture()) DrawCamera(*camera);

  // Overlay canvases (and camera-mode canvases without a camera) over every camera.
  context_->camera = nullptr;
  context_->clip = ScissorRect{};
  std::vector<Canvas*>& overlay = canvases_;  // filtered in place: the camera pass is done with the list
  // Keeps the canvases that belong to no camera. Those in camera mode without a camera are passed
  // over by DrawCamera, as their null camera never equals the one drawing.
  overlay.erase(std::remove_if(overlay.begin(), overlay.end(),
                               [](Canvas* c) {
                                 return !(c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay ||
                                          (c->renderMode == Canvas::RenderMode::ScreenSpaceCamera &&
                                           !c->rootCanvas()->worldCamera));
                               }),
                overlay.end());
  std::stable_sort(overlay.begin(), overlay.end(), [](Canvas* a, Canvas* b) { return a->renderOrder() < b->renderOrder(); });
  for (Canvas* c : overlay) DrawCanvas(*c, nullptr);
  context_->Flush();
  // Read after the last flush, since draws reach the device only then.
  stats_.drawCalls = device_->drawCalls();
  return true;
}

// Clears the viewport, gathers what this camera sees into one list, sorts it and draws it.
// Renderers and canvases share the list, so a sprite can lie between two canvases.
void FrameRenderer::DrawCamera(Camera& camera) {
  const Rect vp = camera.pixelRect();
  if (vp.width <= 0 || vp.height <= 0) return;
  ++stats_.cameras;
  // The clear below takes effect at once, so earlier draws must be submitted first or they would
  // land on top of it.
  context_->Flush();
  const ScissorRect viewport = PixelsOf(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height);
  // Skybox clears to the background colour just as SolidColor does; the other two modes clear
  // nothing here.
  if (camera.clearFlags == Camera::ClearFlags::SolidColor || camera.clearFlags == Camera::ClearFlags::Skybox) {
    const Color& bg = camera.backgroundColor;
    device_->Clear(viewport, bg.r, bg.g, bg.b, 1, true);
  }
  context_->camera = &camera;
  context_->clip = viewport;

  items_.clear();
  const Vector3 eye = camera.transform()->position();
  const Vector3 forward = camera.transform()->localToWorldMatrix().MultiplyVector(Vector3{0, 0, 1}).normalized();
  // Distance along the viewing direction, not straight-line distance: a point 3 to the side and 4
  // ahead gives 4. Points behind the camera are negative.
  auto along = [&](const Vector3& p) {
    const Vector3 d = p - eye;
    return d.x * forward.x + d.y * forward.y + d.z * forward.z;
  };
  for (Renderer* r : renderers_) {
    if (!camera.Sees(r->sceneObject()->layer())) continue;
    // typeid on the object gives its actual class, which is what the table is keyed by.
    RendererDrawFunction draw = FindRendererDrawable(typeid(*r));
    if (!draw) continue;  // a renderer kind that draws nothing (yet)
    items_.push_back({r->sortingLayer, r->sortingOrder, along(r->transform()->position()), r, draw, nullptr});
  }
  const ScreenProjector* self = &camera;
  for (Canvas* c : canvases_) {
    Canvas* root = c->rootCanvas();
    if (root->renderMode == Canvas::RenderMode::ScreenSpaceOverlay || !camera.Sees(c->sceneObject()->layer())) continue;
    if (root->renderMode == Canvas::RenderMode::ScreenSpaceCamera && root->worldCamera != self) continue;
    // A world canvas tied to no camera is drawn by every camera that sees its layer.
    if (root->renderMode == Canvas::RenderMode::WorldSpace && root->worldCamera && root->worldCamera != self) continue;
    const float d = root->renderMode == Canvas::RenderMode::ScreenSpaceCamera ? root->planeDistance : along(c->transform()->position());
    // A nested canvas follows its root's layer unless it overrides sorting.
    const int layer = (c == root || c->overrideSorting) ? c->sortingLayer : root->sortingLayer;
    items_.push_back({layer, c->renderOrder(), d, nullptr, nullptr, c});
  }
  // Layer decides before order and order before distance: layer 0 with order 5 is drawn before
  // layer 1 with order 0, however near either is. Full ties keep the order of insertion, renderers
  // before canvases.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;  // farther first
  });
  for (const Item& item : items_) {
    if (item.renderer) {
      context_->projector = self;
      // A canvas drawn earlier in the list may have left its own projector and stencil in the
      // context.
      context_->stencil = StencilState{};
      item.draw(*item.renderer, *context_);
    } else {
      // World canvases are projected through the camera; the others already have their corners in
      // screen pixels.
      const bool world = item.canvas->rootCanvas()->renderMode == Canvas::RenderMode::WorldSpace;
      DrawCanvas(*item.canvas, world ? self : nullptr);
    }
  }
  // The batches must go out while this camera's target is still bound.
  context_->Flush();
}

void FrameRenderer::DrawCanvas(Canvas& canvas, const ScreenProjector* projector) {
  // Layout comes first, because the meshes and mask corners used below depend on it.
  canvas.UpdateLayout();
  ++stats_.canvases;
  const ScissorRect outer = context_->clip;
  context_->projector = projector;
  for (Graphic* g : canvas.graphics()) {
    DrawGraphic(*g);
    // DrawGraphic narrows the clip to the masks above one graphic; without this, the next graphic
    // would inherit them.
    context_->clip = outer;
  }
}

// Walks from the graphic up to the root and intersects the clip with each active mask on the way,
// the graphic's own object included. Returns false when nothing remains, and then leaves the
// context's clip as it was. The projector must already be set, since the corners go through it.
bool FrameRenderer::ClipToMasks(Graphic& graphic) {
  ScissorRect clip = context_->clip;
  for (Transform* t = graphic.transform(); t; t = t->parent()) {
    auto* mask = t->sceneObject()->GetComponent<RectMask>();
    auto* rect = dynamic_cast<UiRect*>(t);
    if (!mask || !rect || !mask->isActiveAndEnabled()) continue;
    Vector3 c[4];
    rect->GetWorldCorners(c);
    float xmin = 1e30f, ymin = 1e30f, xmax = -1e30f, ymax = -1e30f;
    for (const Vector3& w : c) {
      const Vector3 d = context_->ToScreen(w);
      // The scissor is axis-aligned, so a rotated mask clips to the box around its four corners.
      xmin = std::min(xmin, d.x), xmax = std::max(xmax, d.x), ymin = std::min(ymin, d.y), ymax = std::max(ymax, d.y);
    }
    // Padding is in the mask's units: scale it as its rectangle is scaled on screen.
    const Rect local = rect->rect();
    // A mask 100 units wide that covers 200 pixels has scale 2, so a left padding of 10 moves the
    // edge by 20 pixels. A mask of no size uses scale 1.
    const float sx = local.width > 0 ? (xmax - xmin) / local.width : 1, sy = local.height > 0 ? (ymax - ymin) / local.height : 1;
    const Vector4& pad = mask->padding;  // left, bottom, right, top
    xmin += pad.x * sx, xmax -= pad.z * sx, ymin += pad.y * sy, ymax -= pad.w * sy;
    if (xmax <= xmin || ymax <= ymin) return false;
    clip = Intersect(clip, PixelsOf(xmin, ymin, xmax, ymax));
    if (clip.width <= 0 || clip.height <= 0) return false;
  }
  context_->clip = clip;
  return true;
}

// Invisible, empty and fully masked graphics are dropped before any state is built. The stencil is
// then reset, so a test left by the previous graphic does not carry over. A type without a
// registered function is drawn as its plain mesh.
void FrameRenderer::DrawGraphic(Graphic& graphic) {
  const float alpha = graphic.inheritedAlpha();
  if (alpha <= 0) return;
  const UiMesh& mesh = graphic.mesh();
  if (mesh.indices.empty()) return;
  if (!ClipToMasks(graphic)) return;  // fully masked
  context_->stencil = StencilState{};
  if (GraphicDrawFunction draw = FindGraphicDrawable(typeid(graphic))) {
    draw(graphic, *context_, alpha);
    return;
  }
  context_->batcher.SetState(context_->StateFor(graphic.material(), nullptr, textures_->White(), "Color"));
  DrawGraphicMesh(graphic, *context_, alpha, textures_->White(), false);
}

// Reads the bound target, so the caller must bind it first and pass its size. When the device
// returns fewer bytes than expected, out has the full size but receives no pixels.
void FrameRenderer::ReadBound(int width, int height, std::vector<uint8_t>& out) const {
  device_->ReadPixels(readback_);
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (readback_.size() < out.size()) return;
  // Rows come top first; premultiplied to straight alpha.
  const size_t n = out.size();
  const uint8_t* src = readback_.data();
  uint8_t* dst = out.data();
  for (size_t i = 0; i < n; i += 4) {
    const uint32_t a = src[i + 3];
    if (a == 255) {
      std::memcpy(dst + i, src + i, 4);
    } else if (a == 0) {
      std::memset(dst + i, 0, 4);
    } else {
      // Divides the colour by its alpha, with a / 2 added to round: colour 64 at alpha 128 gives
      // (16320 + 64) / 128 = 128. The cap keeps a colour above its alpha from wrapping round in a
      // byte.
      for (int c = 0; c < 3; ++c) dst[i + c] = static_cast<uint8_t>(std::min<uint32_t>(255, (src[i + c] * 255 + a / 2) / a));
      dst[i + 3] = static_cast<uint8_t>(a);
    }
  }
}

// The buffer gets its full size before the check, so callers can rely on that size even when there
// is nothing to read.
void FrameRenderer::ReadRgba(std::vector<uint8_t>& out) const {
  out.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  if (!device_ || !width_) return;
  device_->BindTarget(0);
  // The frame is opaque, top row first: its pixels are the picture as they are.
  device_->ReadPixels(out);
}

// Returns false for a render texture that has no target yet, which is the case until a camera
// draws into it. The result has straight alpha, rows top first.
bool FrameRenderer::ReadTarget(const RenderTexture& texture, std::vector<uint8_t>& out) {
  auto it = targets_.find(texture.GetInstanceID());
  if (!device_ || it == targets_.end() || it->second.texture.get() != &texture) return false;
  context_->Flush();
  device_->BindTarget(it->second.target);
  ReadBound(texture.width(), texture.height(), out);
  device_->BindTarget(0);
  return true;
}

// Copies a rectangle from the active render texture, or from the frame when none is active, into
// the texture's pixels in memory. Positions outside either picture are skipped one by one, so a
// source that is partly outside still copies the rest and leaves the other destination pixels as
// they were.
bool FrameRenderer::ReadPixels(Texture& texture, const Rect& source, int destX, int destY) {
  std::vector<uint8_t> picture;
  int w = width_, h = height_;
  if (RenderTexture* active = RenderTexture::active()) {
    if (!ReadTarget(*active, picture)) return false;
    w = active->width(), h = active->height();
  } else {
    if (!device_) return false;
    ReadRgba(picture);
  }
  // Rows counted from the bottom on both sides, as sprite rectangles count them.
  const int sx = static_cast<int>(std::lround(source.x)), sy = static_cast<int>(std::lround(source.y));
  const int sw = static_cast<int>(std::lround(source.width)), sh = static_cast<int>(std::lround(source.height));
  std::vector<uint8_t>& dst = texture.mutablePixels();
  const int tw = texture.width(), th = texture.height();
  for (int y = 0; y < sh; ++y) {
    const int fromY = sy + y, toY = destY + y;
    if (fromY < 0 || fromY >= h || toY < 0 || toY >= th) continue;
    for (int x = 0; x < sw; ++x) {
      const int fromX = sx + x, toX = destX + x;
      if (fromX < 0 || fromX >= w || toX < 0 || toX >= tw) continue;
      // Both buffers store the top row first while the coordinates count from the bottom: in a
      // picture 100 high, row 0 is stored as row 99.
      const uint8_t* p = &picture[(static_cast<size_t>(h - 1 - fromY) * w + fromX) * 4];
      std::memcpy(&dst[(static_cast<size_t>(th - 1 - toY) * tw + toX) * 4], p, 4);
    }
  }
  return true;
}

std::vector<uint8_t> FrameRenderer::Rgba() const {
  std::vector<uint8_t> out;
  ReadRgba(out);
  return out;
}

// Returns false with the path and the reason in error, either because no device exists yet or
// because the file could not be written.
bool FrameRenderer::WritePng(const std::string& path, std::string& error) const {
  if (!device_) {
    error = "cannot write the screenshot " + path + ": no frame was drawn";
    return false;
  }
  Texture frame(width_, height_, Rgba());
  std::string why;
  if (!WriteFileAtomically(path, frame.EncodePng(), why)) {
    error = "cannot write the screenshot " + path + ": " + why;
    return false;
  }
  return true;
}

// Does nothing until a first draw has created the device.
void FrameRenderer::Present(int width, int height) {
  if (device_) device_->PresentFrame(width, height);
}

}  // namespace engine
