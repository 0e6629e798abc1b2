#include "engine/render/frame_renderer.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/assets/material.h"
#include "engine/core/atomic_file.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// Faces opened for drawing live as long as cairo holds them, which may outlast any one renderer.
FT_Library DrawingLibrary() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return lib;
}

const cairo_user_data_key_t kFaceKey{};

struct Scan {
  std::vector<Camera*> cameras;
  std::vector<SpriteRenderer*> sprites;
  std::vector<Canvas*> canvases;  // in hierarchy order, parents first
};

void Collect(Transform* t, Scan& out) {
  SceneObject* o = t->sceneObject();
  if (!o->activeInHierarchy()) return;
  for (auto& c : o->components()) {
    Component* comp = c.get();
    if (comp->destroyRequested()) continue;
    if (auto* cam = dynamic_cast<Camera*>(comp)) {
      if (cam->isActiveAndEnabled()) out.cameras.push_back(cam);
    } else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) {
      if (sr->enabled) out.sprites.push_back(sr);
    } else if (auto* cv = dynamic_cast<Canvas*>(comp)) {
      if (cv->isActiveAndEnabled()) out.canvases.push_back(cv);
    }
  }
  for (Transform* child : t->children()) Collect(child, out);
}

// cairo's device space has y down; the engine's screen has y up.
Vector2 ToDevice(const Vector3& screen, int height) { return Vector2{screen.x, float(height) - screen.y}; }

Vector2 ScreenOf(const ScreenProjector* camera, const Vector3& world, int height) {
  return ToDevice(camera ? camera->WorldToScreenPoint(world) : world, height);
}

}  // namespace

struct FrameRenderer::Quad {
  Vector2 p[4];
  Vector2 uv[4];
  int n = 4;  // 3 for a triangle
};

struct FrameRenderer::Font {
  const FontFace* face = nullptr;
  size_t bytes = 0;
  cairo_font_face_t* cairoFace = nullptr;
};

FrameRenderer::FrameRenderer() = default;

FrameRenderer::~FrameRenderer() {
  for (auto& [key, f] : fonts_) cairo_font_face_destroy(f->cairoFace);
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void FrameRenderer::Resize(int width, int height) {
  if (surface_ && width == width_ && height == height_) return;
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cr_ = cairo_create(surface_);
}

void FrameRenderer::Render(World& world) {
  Resize(Screen::width(), Screen::height());
  stats_ = {};
  textures_.Sweep();
  Scan scan;
  for (Scene* scene : world.LoadedScenes())
    for (SceneObject* root : scene->roots()) Collect(root->transform(), scan);

  cairo_reset_clip(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, 0, 0, 0, 1);
  cairo_paint(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);

  std::stable_sort(scan.cameras.begin(), scan.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  for (Camera* camera : scan.cameras) DrawCamera(*camera, scan.sprites, scan.canvases);

  // Overlay canvases (and camera-mode canvases without a camera) over every camera.
  std::vector<Canvas*> overlay;
  for (Canvas* c : scan.canvases)
    if (c->renderMode == Canvas::RenderMode::ScreenSpaceOverlay ||
        (c->renderMode == Canvas::RenderMode::ScreenSpaceCamera && !c->rootCanvas()->worldCamera))
      overlay.push_back(c);
  std::stable_sort(overlay.begin(), overlay.end(), [](Canvas* a, Canvas* b) { return a->renderOrder() < b->renderOrder(); });
  for (Canvas* c : overlay) DrawCanvas(*c, nullptr);
  cairo_surface_flush(surface_);
}

void FrameRenderer::DrawCamera(Camera& camera, const std::vector<SpriteRenderer*>& sprites,
                               const std::vector<Canvas*>& canvases) {
  const Rect vp = camera.pixelRect();
  if (vp.width <= 0 || vp.height <= 0) return;
  ++stats_.cameras;
  cairo_save(cr_);
  cairo_rectangle(cr_, vp.x, height_ - vp.y - vp.height, vp.width, vp.height);
  cairo_clip(cr_);
  if (camera.clearFlags == Camera::ClearFlags::SolidColor || camera.clearFlags == Camera::ClearFlags::Skybox) {
    const Color& bg = camera.backgroundColor;
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr_, bg.r, bg.g, bg.b, 1);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  }

  struct Item {
    int layer, order;
    float distance;
    SpriteRenderer* sprite;
    Canvas* canvas;
  };
  std::vector<Item> items;
  const Vector3 eye = camera.transform()->position();
  const Vector3 forward = camera.transform()->localToWorldMatrix().MultiplyVector(Vector3{0, 0, 1}).normalized();
  auto along = [&](const Vector3& p) {
    const Vector3 d = p - eye;
    return d.x * forward.x + d.y * forward.y + d.z * forward.z;
  };
  for (SpriteRenderer* s : sprites)
    if (camera.Sees(s->sceneObject()->layer()))
      items.push_back({s->sortingLayer, s->sortingOrder, along(s->transform()->position()), s, nullptr});
  const ScreenProjector* self = &camera;
  for (Canvas* c : canvases) {
    Canvas* root = c->rootCanvas();
    if (root->renderMode == Canvas::RenderMode::ScreenSpaceOverlay || !camera.Sees(c->sceneObject()->layer())) continue;
    if (root->renderMode == Canvas::RenderMode::ScreenSpaceCamera && root->worldCamera != self) continue;
    if (root->renderMode == Canvas::RenderMode::WorldSpace && root->worldCamera && root->worldCamera != self) continue;
    const float d = root->renderMode == Canvas::RenderMode::ScreenSpaceCamera ? root->planeDistance : along(c->transform()->position());
    const int layer = (c == root || c->overrideSorting) ? c->sortingLayer : root->sortingLayer;
    items.push_back({layer, c->renderOrder(), d, nullptr, c});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;  // farther first
  });
  for (const Item& item : items) {
    if (item.sprite) {
      DrawSprite(*item.sprite, camera);
    } else {
      const bool world = item.canvas->rootCanvas()->renderMode == Canvas::RenderMode::WorldSpace;
      DrawCanvas(*item.canvas, world ? self : nullptr);
    }
  }
  cairo_restore(cr_);
}

void FrameRenderer::DrawSprite(SpriteRenderer& renderer, const Camera& camera) {
  Material* material = renderer.sharedMaterial();
  PropertyBlock block;
  renderer.GetPropertyBlock(block);
  Color tint = renderer.color;
  const Color matColor = block.HasProperty("_Color") ? block.GetColor("_Color")
                         : material                 ? material->GetColor("_Color")
                                                    : Color{1, 1, 1, 1};
  tint = Color{tint.r * matColor.r, tint.g * matColor.g, tint.b * matColor.b, tint.a * matColor.a};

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
  const float u0 = rect.x / tw, u1 = (rect.x + rect.width) / tw, v0 = rect.y / th, v1 = (rect.y + rect.height) / th;

  const Matrix4x4& m = renderer.transform()->localToWorldMatrix();
  const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
  const Vector2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
  Quad q;
  for (int i = 0; i < 4; ++i) {
    const Vector3 s = camera.WorldToScreenPoint(m.MultiplyPoint3x4(corners[i]));
    if (s.z < camera.nearClipPlane || s.z > camera.farClipPlane) return;
    q.p[i] = ToDevice(s, height_);
    q.uv[i] = uvs[i];
  }
  ++stats_.sprites;
  cairo_pattern_t* pattern = drawable ? textures_.Get(texture, tint) : textures_.Placeholder();
  DrawQuad(q, pattern, drawable ? texture->width() : 0, drawable ? texture->height() : 0, tint.a, tint);
}

void FrameRenderer::DrawCanvas(Canvas& canvas, const ScreenProjector* camera) {
  canvas.UpdateLayout();
  ++stats_.canvases;
  for (Graphic* g : canvas.graphics()) DrawGraphic(*g, camera);
}

bool FrameRenderer::ClipToMasks(Graphic& graphic, const ScreenProjector* camera) {
  bool clipped = false;
  for (Transform* t = graphic.transform(); t; t = t->parent()) {
    auto* mask = t->sceneObject()->GetComponent<RectMask>();
    auto* rect = dynamic_cast<UiRect*>(t);
    if (!mask || !rect || !mask->isActiveAndEnabled()) continue;
    Vector3 c[4];
    rect->GetWorldCorners(c);
    float xmin = 1e30f, ymin = 1e30f, xmax = -1e30f, ymax = -1e30f;
    for (const Vector3& w : c) {
      const Vector2 d = ScreenOf(camera, w, height_);
      xmin = std::min(xmin, d.x), xmax = std::max(xmax, d.x), ymin = std::min(ymin, d.y), ymax = std::max(ymax, d.y);
    }
    // Padding is in the mask's units: scale it as its rectangle is scaled on screen.
    const Rect local = rect->rect();
    const float sx = local.width > 0 ? (xmax - xmin) / local.width : 1, sy = local.height > 0 ? (ymax - ymin) / local.height : 1;
    const Vector4& pad = mask->padding;
    xmin += pad.x * sx, xmax -= pad.z * sx, ymin += pad.w * sy, ymax -= pad.y * sy;
    if (xmax <= xmin || ymax <= ymin) return false;
    if (!clipped) cairo_save(cr_);
    clipped = true;
    cairo_rectangle(cr_, xmin, ymin, xmax - xmin, ymax - ymin);
    cairo_clip(cr_);
  }
  if (!clipped) cairo_save(cr_);
  return true;
}

void FrameRenderer::DrawGraphic(Graphic& graphic, const ScreenProjector* camera) {
  const float alpha = graphic.inheritedAlpha();
  if (alpha <= 0) return;
  const UiMesh& mesh = graphic.mesh();
  if (mesh.indices.empty()) return;
  if (!ClipToMasks(graphic, camera)) return;  // fully masked

  if (auto* text = dynamic_cast<Text*>(&graphic)) {
    DrawText(*text, camera, alpha);
    cairo_restore(cr_);
    return;
  }
  const Texture* texture = nullptr;
  bool wantsTexture = false;
  if (auto* image = dynamic_cast<Image*>(&graphic)) {
    Sprite* s = image->overrideSprite() ? image->overrideSprite() : image->sprite();
    if (s) wantsTexture = true, texture = s->texture();
  } else if (auto* raw = dynamic_cast<RawImage*>(&graphic)) {
    texture = raw->texture();
    wantsTexture = texture != nullptr;
  }
  const bool drawable = wantsTexture && TextureCache::Drawable(texture);

  const Matrix4x4& m = graphic.transform()->localToWorldMatrix();
  const auto& v = mesh.vertices;
  const auto& idx = mesh.indices;
  auto fill = [&](const int* ids, int n) {
    Quad q;
    q.n = n;
    for (int i = 0; i < n; ++i) {
      const UiVertex& vert = v[static_cast<size_t>(ids[i])];
      q.p[i] = ScreenOf(camera, m.MultiplyPoint3x4(vert.position), height_);
      q.uv[i] = vert.uv;
    }
    const Color& c = v[static_cast<size_t>(ids[0])].color;
    ++stats_.quads;
    if (!wantsTexture) DrawQuad(q, nullptr, 0, 0, c.a * alpha, c);
    else if (drawable) DrawQuad(q, textures_.Get(texture, c), texture->width(), texture->height(), c.a * alpha, c);
    else DrawQuad(q, textures_.Placeholder(), 0, 0, c.a * alpha, c);
  };
  for (size_t i = 0; i + 2 < idx.size();) {
    // Two triangles a b c, c d a are one quad (how meshes add quads): draw them as one polygon, no seam.
    if (i + 5 < idx.size() && idx[i + 3] == idx[i + 2] && idx[i + 5] == idx[i]) {
      const int quad[4] = {idx[i], idx[i + 1], idx[i + 2], idx[i + 4]};
      fill(quad, 4);
      i += 6;
    } else {
      const int tri[3] = {idx[i], idx[i + 1], idx[i + 2]};
      fill(tri, 3);
      i += 3;
    }
  }
  cairo_restore(cr_);
}

void FrameRenderer::DrawQuad(const Quad& q, cairo_pattern_t* texture, int textureW, int textureH, float alpha,
                             const Color& flat) {
  if (alpha <= 0) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, q.p[0].x, q.p[0].y);
  for (int i = 1; i < q.n; ++i) cairo_line_to(cr_, q.p[i].x, q.p[i].y);
  cairo_close_path(cr_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);

  if (!texture) {
    cairo_set_source_rgba(cr_, flat.r, flat.g, flat.b, std::min(alpha, 1.f));
    cairo_fill(cr_);
    return;
  }
  cairo_matrix_t mat;
  if (textureW > 0) {
    // The affine map from texture pixels to the device, from three corners; cairo wants its inverse.
    auto tex = [&](int i) { return Vector2{q.uv[i].x * textureW, (1 - q.uv[i].y) * textureH}; };
    const int b = 1, c = q.n - 1;
    const Vector2 t0 = tex(0), t1 = tex(b), t2 = tex(c);
    const float a11 = t1.x - t0.x, a12 = t2.x - t0.x, a21 = t1.y - t0.y, a22 = t2.y - t0.y;
    const float det = a11 * a22 - a12 * a21;
    if (std::fabs(det) < 1e-9f) {
      cairo_new_path(cr_);
      return;
    }
    const Vector2 d1 = q.p[b] - q.p[0], d2 = q.p[c] - q.p[0];
    // D = [d1 d2] * inverse([t1-t0 t2-t0])
    const float i11 = a22 / det, i12 = -a12 / det, i21 = -a21 / det, i22 = a11 / det;
    const double xx = d1.x * i11 + d2.x * i21, xy = d1.x * i12 + d2.x * i22;
    const double yx = d1.y * i11 + d2.y * i21, yy = d1.y * i12 + d2.y * i22;
    cairo_matrix_init(&mat, xx, yx, xy, yy, q.p[0].x - (xx * t0.x + xy * t0.y), q.p[0].y - (yx * t0.x + yy * t0.y));
    if (cairo_matrix_invert(&mat) != CAIRO_STATUS_SUCCESS) {
      cairo_new_path(cr_);
      return;
    }
  } else {
    cairo_matrix_init_identity(&mat);  // the placeholder: a fixed checkerboard on screen
  }
  cairo_pattern_set_matrix(texture, &mat);
  cairo_set_source(cr_, texture);
  if (alpha >= 0.999f) {
    cairo_fill(cr_);
  } else {
    cairo_save(cr_);
    cairo_clip(cr_);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
  }
}

cairo_font_face_t* FrameRenderer::FontFor(const FontFace* face, int style) {
  auto& slot = fonts_[{face, style}];
  if (slot && slot->face == face && slot->bytes == face->fontBytes().size()) return slot->cairoFace;
  if (slot) cairo_font_face_destroy(slot->cairoFace);
  slot.reset();
  FT_Library lib = DrawingLibrary();
  if (!lib) return nullptr;
  // A face of our own over a copy of the bytes: the layout's face keeps its own size settings untouched.
  auto* bytes = new std::string(face->fontBytes());
  FT_Face ft = nullptr;
  if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes->data()), static_cast<FT_Long>(bytes->size()),
                         face->index(), &ft) != 0) {
    delete bytes;
    return nullptr;
  }
  ft->generic.data = bytes;
  ft->generic.finalizer = [](void* object) { delete static_cast<std::string*>(static_cast<FT_Face>(object)->generic.data); };
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
  cairo_font_face_set_user_data(cf, &kFaceKey, ft, [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  unsigned synth = 0;
  if (style == int(FontStyle::Bold) || style == int(FontStyle::BoldAndItalic)) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (style == int(FontStyle::Italic) || style == int(FontStyle::BoldAndItalic)) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (synth) cairo_ft_font_face_set_synthesize(cf, synth);
  slot = std::make_unique<Font>(Font{face, face->fontBytes().size(), cf});
  return cf;
}

void FrameRenderer::DrawText(Text& text, const ScreenProjector* camera, float alpha) {
  const FontFace* face = text.face();
  if (!face) return;
  const auto& glyphs = text.generator().glyphs();
  if (glyphs.empty()) return;
  const Matrix4x4& m = text.transform()->localToWorldMatrix();
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
  size_t i = 0;
  while (i < glyphs.size()) {
    const TextGlyph& first = glyphs[i];
    // One run: the same size, style and colour.
    size_t j = i;
    glyphBuffer_.clear();
    const Vector2 p0 = ScreenOf(camera, m.MultiplyPoint3x4(Vector3{first.baseline.x, first.baseline.y, 0}), height_);
    const Vector2 pUp = ScreenOf(camera, m.MultiplyPoint3x4(Vector3{first.baseline.x, first.baseline.y + first.fontSize, 0}), height_);
    const float pixels = std::hypot(pUp.x - p0.x, pUp.y - p0.y);
    for (; j < glyphs.size(); ++j) {
      const TextGlyph& g = glyphs[j];
      if (g.fontSize != first.fontSize || g.style != first.style || !(g.color == first.color)) break;
      const Vector2 p = ScreenOf(camera, m.MultiplyPoint3x4(Vector3{g.baseline.x, g.baseline.y, 0}), height_);
      glyphBuffer_.push_back(cairo_glyph_t{g.glyph, p.x, p.y});
    }
    stats_.glyphs += static_cast<int>(j - i);
    cairo_font_face_t* cf = FontFor(face, static_cast<int>(first.style));
    const float a = first.color.a * alpha;
    if (cf && pixels > 0.1f && a > 0) {
      cairo_set_font_face(cr_, cf);
      cairo_set_font_size(cr_, pixels);
      cairo_set_source_rgba(cr_, first.color.r, first.color.g, first.color.b, std::min(a, 1.f));
      cairo_show_glyphs(cr_, glyphBuffer_.data(), static_cast<int>(glyphBuffer_.size()));
    }
    i = j;
  }
}

std::vector<uint8_t> FrameRenderer::Rgba() const {
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_ * 4);
  if (!surface_) return out;
  const unsigned char* d = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  uint8_t* o = out.data();
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(d + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width_; ++x, o += 4) {
      const uint32_t p = row[x], a = p >> 24;
      auto un = [a](uint32_t c) { return static_cast<uint8_t>(a ? std::min<uint32_t>(255, (c * 255 + a / 2) / a) : 0); };
      o[0] = un((p >> 16) & 255), o[1] = un((p >> 8) & 255), o[2] = un(p & 255), o[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

bool FrameRenderer::WritePng(const std::string& path, std::string& error) const {
  Texture frame(width_, height_, Rgba());
  std::string why;
  if (!WriteFileAtomically(path, frame.EncodePng(), why)) {
    error = "cannot write the screenshot " + path + ": " + why;
    return false;
  }
  return true;
}

const unsigned char* FrameRenderer::data() const { return surface_ ? cairo_image_surface_get_data(surface_) : nullptr; }
int FrameRenderer::stride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

}  // namespace engine
