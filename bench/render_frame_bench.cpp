// The sample splash (built from the content's splash templates) and a textured splash-like frame, both
// 1080x1920, drawn by the GL ES frame renderer (until the device has finished) against the same primitives
// drawn straight with cairo on the CPU by this benchmark (same textures, rectangles and glyphs); a frame of
// 2,000 sprites over 20 textures against cairo drawing the same textured quads, with the draw-call count
// (and that of 2,000 sprites of one texture); and the read-back of a 1080x1920 frame against glReadPixels
// alone in a bare EGL program.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "bench_support.h"
#include "engine/assets/template.h"
#include "engine/assets/texture.h"
#include "engine/core/file_read.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

using namespace engine;

namespace {

// Builds scenes in the engine, times their rendering through FrameRenderer, and times a
// hand-written peer doing comparable work. Each scene function sets the screen size, makes its own
// Engine and renderer, draws untimed once to warm caches, then measures both sides with Best and
// prints milliseconds and a ratio, where below 1 means the engine is faster. Engine coordinates
// run up from the bottom left and cairo's run down from the top left, so the peers flip y against
// the 1920-pixel height. The engine side is timed through DrawFinished, except for the read-back,
// which times ReadRgba. Textures made here are opaque, which lets two of the peers copy colours
// without multiplying by alpha.
std::unique_ptr<Texture> Gradient(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = 128, p[3] = 255;
    }
  return std::make_unique<Texture>(w, h, std::move(px));
}

// Anchors and pivot all sit at the lower left, so pos is the offset of the element's lower-left
// corner from the parent's. For example, {140, 300} with size {800, 40} covers x 140 to 940 and y
// 300 to 340, counted upwards. The UiRect is added before the graphic G, which is returned for
// further setup.
template <typename G>
G* AddUi(Transform* parent, Vector2 pos, Vector2 size) {
  SceneObject* o = SceneObject::Create("Ui");
  auto* r = o->AddComponent<UiRect>();
  r->SetParent(parent, false);
  r->SetAnchorMin({0, 0});
  r->SetAnchorMax({0, 0});
  r->SetPivot({0, 0});
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(pos);
  return o->AddComponent<G>();
}

// A GL frame is done when the device has finished it, not when its commands are queued.
void DrawFinished(FrameRenderer& renderer, Engine& engine) {
  renderer.Render(engine.world());
  renderer.device()->Finish();
}

double Best(const std::function<void()>& f, int reps) {
  return hearth::bench::BestOf3([&] {
           for (int i = 0; i < reps; ++i) f();
         }) / reps;
}

// Two textured images, two plain bars and a line of text. The peer repeats the positions and
// colours as literal numbers, so a change to the scene must be made in both places.
void Splash() {
  Screen::SetSize(1080, 1920);
  Engine engine;
  auto bgTex = Gradient(256, 256), logoTex = Gradient(512, 512);
  Sprite bg(Ref<Texture>(bgTex.get()), Rect{0, 0, 256, 256}, {0.5f, 0.5f}, {0, 0, 0, 0}, 100);
  Sprite logo(Ref<Texture>(logoTex.get()), Rect{0, 0, 512, 512}, {0.5f, 0.5f}, {0, 0, 0, 0}, 100);
  SceneObject* camObject = SceneObject::Create("Camera");
  camObject->AddComponent<Camera>();
  SceneObject* co = SceneObject::Create("Canvas");
  co->AddComponent<UiRect>();
  Canvas* canvas = co->AddComponent<Canvas>();
  AddUi<Image>(canvas->transform(), {0, 0}, {1080, 1920})->SetSprite(&bg);
  AddUi<Image>(canvas->transform(), {284, 900}, {512, 512})->SetSprite(&logo);
  Image* bar = AddUi<Image>(canvas->transform(), {140, 300}, {800, 40});
  bar->SetColor(Color{0.1f, 0.1f, 0.1f, 1});
  Image* fill = AddUi<Image>(canvas->transform(), {140, 300}, {400, 40});
  fill->SetColor(Color{0.2f, 0.8f, 0.3f, 1});
  Text* text = AddUi<Text>(canvas->transform(), {140, 360}, {800, 60});
  text->SetFontSize(40);
  text->SetColor(Color{1, 1, 1, 1});
  text->SetText("Loading resources 50%");
  FrameRenderer renderer;
  renderer.Render(engine.world());  // warm: texture conversion, font faces

  // The peer: the same five primitives straight with cairo, textures converted once up front as well.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1080, 1920);
  cairo_t* cr = cairo_create(surface);
  auto toSurface = [](const Texture& t) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.width(), t.height());
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < t.height(); ++y)
      for (int x = 0; x < t.width(); ++x) {
        const uint8_t* p = &t.pixels()[(static_cast<size_t>(y) * t.width() + x) * 4];
        // An ARGB32 pixel is one native 32-bit word with alpha in the top byte, so the RGBA bytes
        // are reassembled by shifts. Cairo expects colours already multiplied by alpha; with alpha
        // 255 that changes nothing, so it is left out here. The stride counts bytes, hence the
        // cast after the row offset is added.
        reinterpret_cast<uint32_t*>(d + y * stride)[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
      }
    // Cairo must be told that pixels were written behind its back, or it may go on using cached
    // contents.
    cairo_surface_mark_dirty(s);
    return s;
  };
  cairo_surface_t* bgS = toSurface(*bgTex);
  cairo_surface_t* logoS = toSurface(*logoTex);
  cairo_pattern_t* bgP = cairo_pattern_create_for_surface(bgS);
  cairo_pattern_t* logoP = cairo_pattern_create_for_surface(logoS);
  cairo_pattern_set_filter(bgP, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_filter(logoP, CAIRO_FILTER_BILINEAR);
  // The default extend mode treats everything outside the texture as transparent, so bilinear
  // sampling would fade the edges of a scaled image. Padding repeats the edge pixels instead.
  cairo_pattern_set_extend(bgP, CAIRO_EXTEND_PAD);
  cairo_pattern_set_extend(logoP, CAIRO_EXTEND_PAD);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face ft;
  const std::string_view bytes = text->face()->fontBytes();
  // FreeType does not copy a memory font, so the bytes behind the view must stay valid for as long
  // as the face is used.
  FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                     text->face()->index(), &ft);
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
  std::vector<cairo_glyph_t> glyphs;
  for (const TextGlyph& g : text->generator().glyphs()) glyphs.push_back({g.glyph, g.baseline.x, 1920 - g.baseline.y});
  auto image = [&](cairo_pattern_t* p, double x, double y, double w, double h, int tw, int th) {
    cairo_matrix_t m;
    // A pattern matrix maps screen positions to texture positions, the reverse of placing the
    // image. The translation applies first, then the scale: for the background, x = 1080 becomes
    // 1080 * 256 / 1080 = 256, the texture's right edge.
    cairo_matrix_init_scale(&m, tw / w, th / h);
    cairo_matrix_translate(&m, -x, -y);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  };
  auto peer = [&] {
    // Set again in each frame because the text at the end of the previous one leaves default
    // antialiasing on. The rectangles lie on whole pixels and need none.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // SOURCE replaces the pixels of the previous frame without blending; OVER is restored before
    // the images and bars are drawn.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.19, 0.3, 0.47, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    image(bgP, 0, 0, 1080, 1920, 256, 256);
    // The top edge in cairo's coordinates is 1920 - 900 - 512 = 508, as the logo's bottom is 900
    // above the screen's bottom and it is 512 high. The bars follow the same rule: 1920 - 340 =
    // 1580.
    image(logoP, 284, 1920 - 900 - 512, 512, 512, 512, 512);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1);
    cairo_rectangle(cr, 140, 1920 - 340, 800, 40);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0.2, 0.8, 0.3, 1);
    cairo_rectangle(cr, 140, 1920 - 340, 400, 40);
    cairo_fill(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_font_face(cr, cf);
    cairo_set_font_size(cr, 40);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    cairo_surface_flush(surface);
  };
  // An untimed run first, so that cairo's glyph rasterising is not charged to the peer, just as
  // the engine had its warming frame.
  peer();
  const double ours = Best([&] { DrawFinished(renderer, engine); }, 20);
  const double theirs = Best(peer, 20);
  std::printf("render frame 1080x1920 textured splash-like (%d quads, %d glyphs, %lld draw calls): hearth GL %.3f ms, "
              "cairo direct %.3f ms, ratio %.2f (target <= 1.0)\n",
              renderer.stats().quads, renderer.stats().glyphs, renderer.stats().drawCalls, ours * 1e3, theirs * 1e3,
              ours / theirs);
  // Cairo objects are reference counted: the context holds its own references to the font face and
  // source it last used, so these may be released before it.
  cairo_font_face_destroy(cf);
  cairo_pattern_destroy(bgP);
  cairo_pattern_destroy(logoP);
  cairo_surface_destroy(bgS);
  cairo_surface_destroy(logoS);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// The sample splash panel at 50 percent over the splash's own background, as the boot shows it.
bool SampleSplash() {
  Screen::SetSize(1080, 1920);
  Engine engine;
  SceneObject* co = SceneObject::Create("UICanvas");
  co->AddComponent<UiRect>();
  Canvas* canvas = co->AddComponent<Canvas>();
  co->AddComponent<CanvasScaler>();
  Transform* splash = nullptr;
  // The first template is placed under the canvas and the second under the first, so the order of
  // the names matters. A file that can't be read or instantiated ends the scene with a printed
  // reason.
  for (const char* name : {"Splash", "SplashLoading"}) {
    std::string bytes, why, error;
    if (!ReadWholeFile(std::string(HEARTH_SOURCE_DIR "/content/Resources/Splash/") + name + ".json", bytes, why)) {
      std::printf("sample splash: %s\n", why.c_str());
      return false;
    }
    SceneObject* o = Template::Instantiate(nlohmann::json::parse(bytes), splash ? splash : canvas->transform(), error);
    if (!o) {
      std::printf("sample splash: %s: %s\n", name, error.c_str());
      return false;
    }
    if (!splash) splash = o->transform();
  }
  // The fill is set before the first render, so the warming frame and the meshes read for the peer
  // below both show the half-filled bar.
  for (Graphic* g : canvas->graphics())
    if (auto* image = dynamic_cast<Image*>(g); image && image->sceneObject()->name() == "Fill") image->SetFillAmount(0.5f);
  FrameRenderer renderer;
  renderer.Render(engine.world());  // warm: layout, font faces

  // The peer: every graphic's quads as filled polygons and every text's glyph runs, straight with cairo.
  struct Poly {
    // Four corners in outline order, already in cairo's screen pixels; uv holds the texture
    // coordinates of the same corners, index for index.
    std::vector<Vector2> p;
    std::vector<Vector2> uv;
    Color c;
    cairo_pattern_t* pattern = nullptr;  // the image's texture, tinted as the engine tints it
    int tw = 0, th = 0;
  };
  // Textures as cairo patterns, tinted per colour once (up front, not in the timed peer).
  std::map<std::pair<const Texture*, uint32_t>, cairo_pattern_t*> patterns;
  std::vector<cairo_surface_t*> patternSurfaces;
  auto patternOf = [&](const Texture* t, const Color& c) {
    // Colour channels must lie between 0 and 1, or their bits run into the neighbouring field. For
    // example (0.5, 1, 0) gives 0x7FFF00. Alpha is left out of the key because it is applied when
    // painting, so graphics differing just in alpha share a pattern.
    const uint32_t key = (uint32_t(c.r * 255) << 16) | (uint32_t(c.g * 255) << 8) | uint32_t(c.b * 255);
    // A new map entry starts as null, which marks a pattern not built yet. The slot is a
    // reference, so assigning it below fills the cache.
    auto& slot = patterns[{t, key}];
    if (slot) return slot;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t->width(), t->height());
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < t->height(); ++y)
      for (int x = 0; x < t->width(); ++x) {
        const uint8_t* p = &t->pixels()[(static_cast<size_t>(y) * t->width() + x) * 4];
        const uint32_t a = p[3];
        // Tint first, then multiply by the texel's alpha, as cairo's format requires. A red of 200
        // tinted by 0.5 with alpha 128 gives 100 * 128 / 255 = 50.
        const uint32_t r = uint32_t(p[0] * c.r) * a / 255, g = uint32_t(p[1] * c.g) * a / 255, b = uint32_t(p[2] * c.b) * a / 255;
        reinterpret_cast<uint32_t*>(d + y * stride)[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    cairo_surface_mark_dirty(s);
    slot = cairo_pattern_create_for_surface(s);
    cairo_pattern_set_filter(slot, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(slot, CAIRO_EXTEND_PAD);
    // The pattern keeps its own reference to the surface; this list holds ours, to be dropped at
    // the end.
    patternSurfaces.push_back(s);
    return slot;
  };
  // Glyphs handed to cairo in one call, with one size, colour and face.
  struct Run {
    std::vector<cairo_glyph_t> glyphs;
    double size;
    Color c;
    cairo_font_face_t* face;
  };
  std::vector<Poly> polys;
  std::vector<Run> runs;
  std::map<const FontFace*, std::pair<FT_Face, cairo_font_face_t*>> faces;
  FT_Library lib;
  FT_Init_FreeType(&lib);
  for (Graphic* g : canvas->graphics()) {
    const float alpha = g->inheritedAlpha();
    // A graphic with no inherited alpha would add nothing to the picture, so the peer does no work
    // for it.
    if (alpha <= 0) continue;
    const Matrix4x4& m = g->transform()->localToWorldMatrix();
    if (auto* text = dynamic_cast<Text*>(g)) {
      const FontFace* face = text->face();
      if (!face) continue;
      auto& f = faces[face];
      // The lookup above inserts a null pair for a new font, so each font is loaded once however
      // many texts use it.
      if (!f.second) {
        const std::string_view bytes = face->fontBytes();
        FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           face->index(), &f.first);
        f.second = cairo_ft_font_face_create_for_ft_face(f.first, FT_LOAD_NO_HINTING);
      }
      for (const TextGlyph& tg : text->generator().glyphs()) {
        const Vector3 at = m.MultiplyPoint3x4(Vector3{tg.baseline.x, tg.baseline.y, 0});
        // The size in screen pixels is measured by transforming a second point one font size above
        // the baseline, which brings in the canvas scaling. At a scale of 1.5 a 40-unit font gives
        // 60. Taking just the y difference presumes upright text.
        const Vector3 up = m.MultiplyPoint3x4(Vector3{tg.baseline.x, tg.baseline.y + tg.fontSize, 0});
        const double size = up.y - at.y;
        if (runs.empty() || runs.back().size != size || !(runs.back().c == tg.color)) {
          Color c = tg.color;
          // The inherited alpha is folded into the run's colour here, as the peer sets a single
          // colour for the run.
          c.a *= alpha;
          runs.push_back({{}, size, c, f.second});
        }
        runs.back().glyphs.push_back({tg.glyph, at.x, 1920 - at.y});
      }
      continue;
    }
    const UiMesh& mesh = g->mesh();
    const Texture* texture = nullptr;
    if (auto* image = dynamic_cast<Image*>(g); image && image->sprite() && image->sprite()->texture())
      texture = image->sprite()->texture();
    // Six indices make one quad. Writing the test as i + 5 < size avoids unsigned underflow on an
    // empty mesh and leaves out an incomplete tail.
    for (size_t i = 0; i + 5 < mesh.indices.size(); i += 6) {
      Poly poly;
      // Relies on the two triangles being indexed a b c, c d a: positions 0, 1, 2 and 4 then give
      // a, b, c, d, each corner once and in outline order. Another index order would give a wrong
      // outline.
      for (int k : {0, 1, 2, 4}) {
        const UiVertex& v = mesh.vertices[static_cast<size_t>(mesh.indices[i + k])];
        const Vector3 w = m.MultiplyPoint3x4(v.position);
        poly.p.push_back({w.x, 1920 - w.y});
        poly.uv.push_back(v.uv);
      }
      // The first vertex's colour stands for the whole quad, because the peer fills each polygon
      // with one tint.
      poly.c = mesh.vertices[static_cast<size_t>(mesh.indices[i])].color;
      poly.c.a *= alpha;
      if (texture) poly.pattern = patternOf(texture, poly.c), poly.tw = texture->width(), poly.th = texture->height();
      polys.push_back(poly);
    }
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1080, 1920);
  cairo_t* cr = cairo_create(surface);
  auto peer = [&] {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const Poly& p : polys) {
      if (p.c.a <= 0) continue;
      cairo_move_to(cr, p.p[0].x, p.p[0].y);
      for (size_t k = 1; k < p.p.size(); ++k) cairo_line_to(cr, p.p[k].x, p.p[k].y);
      cairo_close_path(cr);
      if (!p.pattern) {
        cairo_set_source_rgba(cr, p.c.r, p.c.g, p.c.b, p.c.a);
        cairo_fill(cr);
        continue;
      }
      // The affine map from texture pixels to the screen through three corners.
      auto tex = [&](int i) { return Vector2{p.uv[i].x * p.tw, (1 - p.uv[i].y) * p.th}; };
      // Corner 0 and its two outline neighbours, 1 and 3, span the quad. The a values are those
      // two edges in texture pixels, d1 and d2 the same edges on screen; the map is the screen
      // edges times the inverse of the texture edges.
      const Vector2 t0 = tex(0), t1 = tex(1), t2 = tex(3);
      const double a11 = t1.x - t0.x, a12 = t2.x - t0.x, a21 = t1.y - t0.y, a22 = t2.y - t0.y;
      const double det = a11 * a22 - a12 * a21;
      // Texture edges that coincide or have no length leave no map to invert. The path must be
      // dropped explicitly, or it would be filled together with the next polygon.
      if (std::fabs(det) < 1e-9) {
        cairo_new_path(cr);
        continue;
      }
      const Vector2 d1{p.p[1].x - p.p[0].x, p.p[1].y - p.p[0].y}, d2{p.p[3].x - p.p[0].x, p.p[3].y - p.p[0].y};
      const double i11 = a22 / det, i12 = -a12 / det, i21 = -a21 / det, i22 = a11 / det;
      // For a 100x50 texture drawn upright at 200x100 with corners bottom left, top left, top
      // right, bottom right: the texture edges are (0, -50) and (100, 0), det is 5000, the screen
      // edges are (0, -100) and (200, 0), and the result is xx = 200 * 0.01 = 2, yy = -100 * -0.02
      // = 2, with xy and yx zero.
      const double xx = d1.x * i11 + d2.x * i21, xy = d1.x * i12 + d2.x * i22;
      const double yx = d1.y * i11 + d2.y * i21, yy = d1.y * i12 + d2.y * i22;
      cairo_matrix_t mat;
      // The arguments go in the order xx, yx, xy, yy, and the last two are chosen so that texture
      // point t0 lands on corner 0.
      cairo_matrix_init(&mat, xx, yx, xy, yy, p.p[0].x - (xx * t0.x + xy * t0.y), p.p[0].y - (yx * t0.x + yy * t0.y));
      // Cairo wants the map from screen to texture, hence the inversion. It fails when the quad
      // has no area on screen, and then the path is dropped as above.
      if (cairo_matrix_invert(&mat) != CAIRO_STATUS_SUCCESS) {
        cairo_new_path(cr);
        continue;
      }
      cairo_pattern_set_matrix(p.pattern, &mat);
      cairo_set_source(cr, p.pattern);
      // The tolerance lets an alpha that float products left slightly below 1 take the cheaper
      // fill.
      if (p.c.a >= 0.999f) {
        cairo_fill(cr);
      } else {
        // A fill has no overall alpha, and the pattern carries the tint without it. So the polygon
        // becomes the clip and the pattern is painted through it; restoring removes the clip,
        // which would otherwise limit all later drawing.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, p.c.a);
        cairo_restore(cr);
      }
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // Text comes after every polygon whatever its place in the canvas order, with antialiasing
    // back on for the glyph edges.
    for (const Run& r : runs) {
      cairo_set_font_face(cr, r.face);
      cairo_set_font_size(cr, r.size);
      cairo_set_source_rgba(cr, r.c.r, r.c.g, r.c.b, r.c.a);
      cairo_show_glyphs(cr, r.glyphs.data(), static_cast<int>(r.glyphs.size()));
    }
    cairo_surface_flush(surface);
  };
  peer();
  const double ours = Best([&] { DrawFinished(renderer, engine); }, 20);
  const double theirs = Best(peer, 20);
  std::printf("render frame 1080x1920 sample splash at 50%% (%d quads, %d glyphs, %lld draw calls): hearth GL %.3f ms, "
              "cairo direct %.3f ms (%zu polygons, %zu textured, %zu glyph runs), ratio %.2f (target <= 1.0)\n",
              renderer.stats().quads, renderer.stats().glyphs, renderer.stats().drawCalls, ours * 1e3, theirs * 1e3,
              polys.size(), static_cast<size_t>(std::count_if(polys.begin(), polys.end(), [](const Poly& p) { return p.pattern; })),
              runs.size(), ours / theirs);
  for (auto& [face, f] : faces) cairo_font_face_destroy(f.second);
  for (auto& [key, p] : patterns) cairo_pattern_destroy(p);
  for (auto* ps : patternSurfaces) cairo_surface_destroy(ps);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return true;
}

// 2,000 sprites (64x64 texels, 0.64 units) at random places and orders over `textures` textures.
void Sprites(int textures) {
  Screen::SetSize(1080, 1920);
  std::vector<std::unique_ptr<Texture>> texs;
  std::vector<std::unique_ptr<Sprite>> sprites;
  // The pixels are the same in each texture, but the objects are separate, so sprites of different
  // textures can't count as sharing one.
  for (int i = 0; i < textures; ++i) {
    texs.push_back(Gradient(64, 64));
    sprites.push_back(std::make_unique<Sprite>(Ref<Texture>(texs.back().get()), Rect{0, 0, 64, 64}, Vector2{0.5f, 0.5f},
                                               Vector4{0, 0, 0, 0}, 100));
  }
  const int n = 2000;
  Engine engine;
  SceneObject* camObject = SceneObject::Create("Camera");
  camObject->transform()->SetPosition({0, 0, -10});
  camObject->AddComponent<Camera>()->orthographicSize = 9.6f;  // 100 pixels per unit
  // A fixed seed gives the same places in every run and for both texture counts, so the results
  // can be compared.
  std::mt19937 rng(7);
  // These ranges keep each sprite fully on screen: at x = 5 its centre is 500 pixels right of the
  // middle and its edge at 540 + 500 + 32 = 1072 of 1080.
  std::uniform_real_distribution<float> x(-5.f, 5.f), y(-9.f, 9.f);
  // The peer's record of a sprite, so that it draws from plain data and not from the engine's
  // objects.
  struct Placed {
    float x, y;
    int texture;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < n; ++i) {
    SceneObject* o = SceneObject::Create("S");
    // Textures are dealt out in turn: with 20 of them each gets 100 sprites.
    const Placed p{x(rng), y(rng), i % textures};
    o->transform()->SetPosition({p.x, p.y, 0});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(sprites[static_cast<size_t>(p.texture)].get());
    // Orders group the sprites of a texture, as content with an atlas per layer does.
    r->sortingOrder = p.texture;
    placed.push_back(p);
  }
  // Puts the peer's quads in the order of sortingOrder. Being stable, the sort keeps sprites of
  // one texture in creation order, and the peer changes texture just 19 times within a frame.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.texture < b.texture; });
  FrameRenderer renderer;
  DrawFinished(renderer, engine);
  const double ours = Best([&] { DrawFinished(renderer, engine); }, 10);
  const long long calls = renderer.stats().drawCalls;
  // With one texture the draw-call count is the point, so this case ends before any cairo object
  // is made.
  if (textures == 1) {
    std::printf("render frame 1080x1920, %d sprites of one texture: %lld draw calls, hearth GL %.3f ms\n", n, calls, ours * 1e3);
    return;
  }
  // The peer: the same quads, each its texture's pattern mapped onto 64x64 pixels, straight with cairo.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1080, 1920);
  cairo_t* cr = cairo_create(surface);
  std::vector<cairo_surface_t*> surfaces;
  std::vector<cairo_pattern_t*> patterns;
  for (const auto& t : texs) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t->width(), t->height());
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int yy = 0; yy < t->height(); ++yy)
      for (int xx = 0; xx < t->width(); ++xx) {
        const uint8_t* p = &t->pixels()[(static_cast<size_t>(yy) * t->width() + xx) * 4];
        reinterpret_cast<uint32_t*>(d + yy * stride)[xx] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
      }
    cairo_surface_mark_dirty(s);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    surfaces.push_back(s);
    patterns.push_back(pattern);
  }
  auto peer = [&] {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.19, 0.3, 0.47, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const Placed& p : placed) {
      // The camera sits over the screen's centre, (540, 960), at 100 pixels per unit; subtracting
      // 32 goes from the sprite's centre to its top-left corner. A sprite at (0, 0) starts at
      // (508, 928), one at y = 9 starts at 960 - 900 - 32 = 28.
      const double px = 540 + p.x * 100 - 32, py = 960 - p.y * 100 - 32;
      cairo_matrix_t m;
      // 64 texels cover 64 pixels, so the map from screen to texture is a plain shift.
      cairo_matrix_init_translate(&m, -px, -py);
      cairo_pattern_set_matrix(patterns[static_cast<size_t>(p.texture)], &m);
      cairo_set_source(cr, patterns[static_cast<size_t>(p.texture)]);
      cairo_rectangle(cr, px, py, 64, 64);
      cairo_fill(cr);
    }
    cairo_surface_flush(surface);
  };
  peer();
  const double theirs = Best(peer, 10);
  std::printf("render frame 1080x1920, %d sprites of %d textures (%lld draw calls): hearth GL %.3f ms, cairo direct %.3f ms, "
              "ratio %.2f (target <= 1.0)\n",
              n, textures, calls, ours * 1e3, theirs * 1e3, ours / theirs);
  for (auto* p : patterns) cairo_pattern_destroy(p);
  for (auto* s : surfaces) cairo_surface_destroy(s);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// Read-back of a drawn 1080x1920 frame as RGBA rows top first (straight alpha) against glReadPixels of
// a framebuffer of the same size alone, in a bare EGL context of this benchmark's own.
void ReadBack() {
  Screen::SetSize(1080, 1920);
  Engine engine;
  SceneObject::Create("Camera")->AddComponent<Camera>();
  FrameRenderer renderer;
  DrawFinished(renderer, engine);
  // The floor of a frame: one camera's clear, finished; against cairo painting the same colour.
  {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1080, 1920);
    cairo_t* cr = cairo_create(surface);
    auto paint = [&] {
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, 0.19, 0.3, 0.47, 1);
      cairo_paint(cr);
      cairo_surface_flush(surface);
    };
    const double ours = Best([&] { DrawFinished(renderer, engine); }, 20);
    const double theirs = Best(paint, 20);
    std::printf("render frame 1080x1920, one camera's clear only: hearth GL %.3f ms, cairo paint %.3f ms, ratio %.2f\n",
                ours * 1e3, theirs * 1e3, ours / theirs);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  std::vector<uint8_t> out;
  // One untimed call first, so that sizing the output vector is not measured.
  renderer.ReadRgba(out);
  const double ours = Best([&] { renderer.ReadRgba(out); }, 20);

  // The surfaceless platform needs no window system. The engine's reads are timed before this
  // point because eglMakeCurrent replaces whatever context the thread had.
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  eglInitialize(display, nullptr, nullptr);
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint want[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(display, want, &config, 1, &count);
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
  // This one test also catches earlier failures: if the display can't be initialised, no config is
  // chosen and count stays 0.
  if (count < 1 || context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    std::printf("read-back: no bare EGL context\n");
    return;
  }
  GLuint fbo = 0, colour = 0;
  // A context made current without a surface has no default framebuffer to read from, so the clear
  // and the reads need this one.
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1080, 1920);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glClearColor(0.19f, 0.3f, 0.47f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Waits for the clear, so that its cost doesn't fall on the first timed read.
  glFinish();
  std::vector<uint8_t> raw(1080 * 1920 * 4);
  // Rows are 1080 * 4 = 4320 bytes and packed without padding, so the frame fills raw exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const double theirs = Best([&] { glReadPixels(0, 0, 1080, 1920, GL_RGBA, GL_UNSIGNED_BYTE, raw.data()); }, 20);
  glDeleteRenderbuffers(1, &colour);
  glDeleteFramebuffers(1, &fbo);
  // A context that is still current is not destroyed until it is released, so it is unbound first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  std::printf("read-back 1080x1920: hearth %.3f ms, glReadPixels alone (bare EGL) %.3f ms, ratio %.2f (target <= 1.2)\n",
              ours * 1e3, theirs * 1e3, ours / theirs);
}

}  // namespace

// The result of SampleSplash is not used: it prints its own reason on failure, and the other
// scenes, which don't need the content files, still run.
int main() {
  SampleSplash();
  Splash();
  Sprites(20);
  Sprites(1);
  ReadBack();
  return 0;
}
