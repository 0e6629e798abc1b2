// The sample splash (built from the content's splash templates) and a textured splash-like frame, both
// 1080x1920, drawn by the frame renderer against the same primitives drawn straight with cairo by this
// benchmark (same textures, rectangles and glyphs); and frames of 500, 1000 and 2000 sprites.
#include <cairo-ft.h>
#include <cairo.h>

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

std::unique_ptr<Texture> Gradient(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = 128, p[3] = 255;
    }
  return std::make_unique<Texture>(w, h, std::move(px));
}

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

double Best(const std::function<void()>& f, int reps) {
  return hearth::bench::BestOf3([&] {
           for (int i = 0; i < reps; ++i) f();
         }) / reps;
}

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
        reinterpret_cast<uint32_t*>(d + y * stride)[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
      }
    cairo_surface_mark_dirty(s);
    return s;
  };
  cairo_surface_t* bgS = toSurface(*bgTex);
  cairo_surface_t* logoS = toSurface(*logoTex);
  cairo_pattern_t* bgP = cairo_pattern_create_for_surface(bgS);
  cairo_pattern_t* logoP = cairo_pattern_create_for_surface(logoS);
  cairo_pattern_set_filter(bgP, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_filter(logoP, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(bgP, CAIRO_EXTEND_PAD);
  cairo_pattern_set_extend(logoP, CAIRO_EXTEND_PAD);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face ft;
  const std::string_view bytes = text->face()->fontBytes();
  FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                     text->face()->index(), &ft);
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
  std::vector<cairo_glyph_t> glyphs;
  for (const TextGlyph& g : text->generator().glyphs()) glyphs.push_back({g.glyph, g.baseline.x, 1920 - g.baseline.y});
  auto image = [&](cairo_pattern_t* p, double x, double y, double w, double h, int tw, int th) {
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, tw / w, th / h);
    cairo_matrix_translate(&m, -x, -y);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  };
  auto peer = [&] {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0.19, 0.3, 0.47, 1);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    image(bgP, 0, 0, 1080, 1920, 256, 256);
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
  peer();
  const double ours = Best([&] { renderer.Render(engine.world()); }, 20);
  const double theirs = Best(peer, 20);
  std::printf("render frame 1080x1920 textured splash-like (%d quads, %d glyphs): hearth %.3f ms, cairo direct %.3f ms, ratio %.2f (target <= 1.3)\n",
              renderer.stats().quads, renderer.stats().glyphs, ours * 1e3, theirs * 1e3, ours / theirs);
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
  for (Graphic* g : canvas->graphics())
    if (auto* image = dynamic_cast<Image*>(g); image && image->sceneObject()->name() == "Fill") image->SetFillAmount(0.5f);
  FrameRenderer renderer;
  renderer.Render(engine.world());  // warm: layout, font faces

  // The peer: every graphic's quads as filled polygons and every text's glyph runs, straight with cairo.
  struct Poly {
    std::vector<Vector2> p;
    Color c;
  };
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
    if (alpha <= 0) continue;
    const Matrix4x4& m = g->transform()->localToWorldMatrix();
    if (auto* text = dynamic_cast<Text*>(g)) {
      const FontFace* face = text->face();
      if (!face) continue;
      auto& f = faces[face];
      if (!f.second) {
        const std::string_view bytes = face->fontBytes();
        FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           face->index(), &f.first);
        f.second = cairo_ft_font_face_create_for_ft_face(f.first, FT_LOAD_NO_HINTING);
      }
      for (const TextGlyph& tg : text->generator().glyphs()) {
        const Vector3 at = m.MultiplyPoint3x4(Vector3{tg.baseline.x, tg.baseline.y, 0});
        const Vector3 up = m.MultiplyPoint3x4(Vector3{tg.baseline.x, tg.baseline.y + tg.fontSize, 0});
        const double size = up.y - at.y;
        if (runs.empty() || runs.back().size != size || !(runs.back().c == tg.color)) {
          Color c = tg.color;
          c.a *= alpha;
          runs.push_back({{}, size, c, f.second});
        }
        runs.back().glyphs.push_back({tg.glyph, at.x, 1920 - at.y});
      }
      continue;
    }
    const UiMesh& mesh = g->mesh();
    for (size_t i = 0; i + 5 < mesh.indices.size(); i += 6) {
      Poly poly;
      for (int k : {0, 1, 2, 4}) {
        const Vector3 w = m.MultiplyPoint3x4(mesh.vertices[static_cast<size_t>(mesh.indices[i + k])].position);
        poly.p.push_back({w.x, 1920 - w.y});
      }
      poly.c = mesh.vertices[static_cast<size_t>(mesh.indices[i])].color;
      poly.c.a *= alpha;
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
      cairo_set_source_rgba(cr, p.c.r, p.c.g, p.c.b, p.c.a);
      cairo_fill(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (const Run& r : runs) {
      cairo_set_font_face(cr, r.face);
      cairo_set_font_size(cr, r.size);
      cairo_set_source_rgba(cr, r.c.r, r.c.g, r.c.b, r.c.a);
      cairo_show_glyphs(cr, r.glyphs.data(), static_cast<int>(r.glyphs.size()));
    }
    cairo_surface_flush(surface);
  };
  peer();
  const double ours = Best([&] { renderer.Render(engine.world()); }, 20);
  const double theirs = Best(peer, 20);
  std::printf("render frame 1080x1920 sample splash at 50%% (%d quads, %d glyphs): hearth %.3f ms, cairo direct %.3f ms "
              "(%zu polygons, %zu glyph runs), ratio %.2f (target <= 1.3)\n",
              renderer.stats().quads, renderer.stats().glyphs, ours * 1e3, theirs * 1e3, polys.size(), runs.size(),
              ours / theirs);
  for (auto& [face, f] : faces) cairo_font_face_destroy(f.second);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return true;
}

void Sprites() {
  Screen::SetSize(1080, 1920);
  auto tex = Gradient(64, 64);
  Sprite sprite(Ref<Texture>(tex.get()), Rect{0, 0, 64, 64}, {0.5f, 0.5f}, {0, 0, 0, 0}, 100);
  double first = 0;
  for (int n : {500, 1000, 2000}) {
    Engine engine;
    SceneObject* camObject = SceneObject::Create("Camera");
    camObject->transform()->SetPosition({0, 0, -10});
    camObject->AddComponent<Camera>()->orthographicSize = 9.6f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-5.f, 5.f), y(-9.f, 9.f);
    for (int i = 0; i < n; ++i) {
      SceneObject* o = SceneObject::Create("S");
      o->transform()->SetPosition({x(rng), y(rng), 0});
      auto* r = o->AddComponent<SpriteRenderer>();
      r->SetSprite(&sprite);
      r->sortingOrder = i % 7;
    }
    FrameRenderer renderer;
    renderer.Render(engine.world());
    const double t = Best([&] { renderer.Render(engine.world()); }, 5);
    if (n == 500) first = t;
    std::printf("render frame 1080x1920, %d sprites: %.3f ms (%.2f us per sprite), x%.2f of 500 for x%d sprites\n", n,
                t * 1e3, t * 1e6 / n, t / first, n / 500);
  }
}

}  // namespace

int main() {
  SampleSplash();
  Splash();
  Sprites();
  return 0;
}
