// The frame renderer: cameras (clear, viewport, depth, culling, projection), sprite renderers (tint, flip,
// sorting, materials), UI canvases (order, group alpha, masks, sliced and filled images, raw images, text),
// bad textures and glyphs, and a reference picture of a small scene.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/material.h"
#include "engine/assets/texture.h"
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
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "support/picture_compare.h"

namespace {

using namespace engine;

struct Rgba {
  int r, g, b, a;
};

// Textures of solid colour blocks: `cols` x `rows` cells each `cell` pixels, colours given top row first.
std::unique_ptr<Texture> Blocks(int cols, int rows, int cell, std::vector<Rgba> colours) {
  const int w = cols * cell, h = rows * cell;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba& c = colours[static_cast<size_t>((y / cell) * cols + x / cell)];
      uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
    }
  return std::make_unique<Texture>(w, h, std::move(px));
}

struct Scene {
  Engine engine;
  FrameRenderer renderer;
  std::vector<std::unique_ptr<Object>> assets;
  std::vector<uint8_t> frame;
  explicit Scene(int w = 80, int h = 120) { Screen::SetSize(w, h); }

  Camera* AddCamera(Color bg = {0, 0, 1, 1}, float orthoSize = 6) {
    SceneObject* o = SceneObject::Create("Camera");
    o->transform()->SetPosition(Vector3{0, 0, -10});
    Camera* c = o->AddComponent<Camera>();
    c->backgroundColor = bg;
    c->orthographicSize = orthoSize;
    return c;
  }
  Sprite* MakeSprite(std::unique_ptr<Texture> t, float ppu = 1, Vector4 border = {0, 0, 0, 0}) {
    Texture* tex = t.get();
    assets.push_back(std::move(t));
    auto s = std::make_unique<Sprite>(Ref<Texture>(tex), Rect{0, 0, float(tex->width()), float(tex->height())},
                                      Vector2{0.5f, 0.5f}, border, ppu);
    Sprite* raw = s.get();
    assets.push_back(std::move(s));
    return raw;
  }
  SpriteRenderer* AddSprite(Sprite* sprite, Vector3 at, const char* name = "Sprite") {
    SceneObject* o = SceneObject::Create(name);
    o->transform()->SetPosition(at);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    return r;
  }
  Canvas* AddCanvas(int order = 0) {
    SceneObject* o = SceneObject::Create("Canvas");
    o->AddComponent<UiRect>();
    Canvas* c = o->AddComponent<Canvas>();
    c->sortingOrder = order;
    return c;
  }
  template <typename G = Image>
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
  void Draw() {
    renderer.Render(engine.world());
    frame = renderer.Rgba();
  }
  // x from the left, y from the top, as a picture viewer shows it.
  Rgba At(int x, int y) const {
    const uint8_t* p = &frame[(static_cast<size_t>(y) * renderer.width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

void ExpectNear(Rgba got, Rgba want, const char* where, int tol = 3) {
  EXPECT_TRUE(std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol &&
              std::abs(got.a - want.a) <= tol)
      << where << ": got " << got.r << "," << got.g << "," << got.b << "," << got.a << " want " << want.r << ","
      << want.g << "," << want.b << "," << want.a;
}

const Rgba kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255},
    kGreen{0, 255, 0, 255};

TEST(FrameRenderer, CameraClearsItsViewportAndCamerasDrawByDepth) {
  Scene s;
  Camera* back = s.AddCamera({0, 0, 1, 1});
  Camera* front = s.AddCamera({1, 0, 0, 1});
  front->rect = Rect{0.5f, 0, 0.5f, 1};  // right half
  front->depth = 1;
  back->depth = 0;
  s.Draw();
  ExpectNear(s.At(10, 60), kBlue, "left half: the back camera");
  ExpectNear(s.At(70, 60), kRed, "right half: the front camera, drawn later");
  // Swapping depths puts the full-screen camera last: it covers everything.
  back->depth = 2;
  s.Draw();
  ExpectNear(s.At(70, 60), kBlue, "full-screen camera drawn last");
  // No camera at all: a black frame.
  back->SetEnabled(false);
  front->SetEnabled(false);
  s.Draw();
  ExpectNear(s.At(40, 60), kBlack, "no camera");
}

TEST(FrameRenderer, SpritesAreTintedFlippedCulledAndSorted) {
  Scene s;  // 80x120, orthographic size 6: 10 pixels per unit, origin at the centre (40, 60)
  Camera* cam = s.AddCamera();
  // 2x1 blocks of 8 texels: left green, right white; 8 texels per unit, so the sprite is 2x1 units = 20x10
  // pixels. Blocks wider than a texel keep bilinear filtering from blending the sampled spots.
  Sprite* two = s.MakeSprite(Blocks(2, 1, 8, {{0, 255, 0, 255}, {255, 255, 255, 255}}), 8);
  SpriteRenderer* r = s.AddSprite(two, {0, 0, 0});
  s.Draw();
  ExpectNear(s.At(35, 60), kGreen, "left half of the sprite");
  ExpectNear(s.At(45, 60), kWhite, "right half");
  ExpectNear(s.At(55, 60), kBlue, "outside the sprite");
  r->flipX = true;
  r->color = Color{1, 0, 0, 1};  // white becomes red, green becomes black
  s.Draw();
  ExpectNear(s.At(35, 60), kRed, "flipped: the white half on the left, tinted red");
  ExpectNear(s.At(45, 60), kBlack, "flipped: the green half on the right, tinted red");

  // Sorting: later in the hierarchy but a lower order draws underneath; the sorting layer beats the order.
  r->flipX = false;
  r->color = Color{1, 1, 1, 1};
  Sprite* white = s.MakeSprite(Blocks(1, 1, 1, {{255, 255, 255, 255}}));
  SpriteRenderer* over = s.AddSprite(white, {0, 0, 0}, "Over");
  over->color = Color{1, 0, 0, 1};
  over->SetSharedMaterial(nullptr);
  r->sortingOrder = 5;
  over->sortingOrder = 1;
  s.Draw();
  ExpectNear(s.At(38, 60), kGreen, "higher order on top");
  over->sortingLayer = 1;
  s.Draw();
  ExpectNear(s.At(38, 60), kRed, "higher sorting layer on top whatever the order");

  // Same layer and order: the farther sprite draws first.
  over->sortingLayer = 0;
  over->sortingOrder = 5;
  over->transform()->SetPosition({0, 0, -1});  // nearer the camera at z = -10
  r->transform()->SetPosition({0, 0, 1});
  s.Draw();
  ExpectNear(s.At(38, 60), kRed, "nearer on top");

  // Culling mask: a layer the camera does not see is not drawn.
  over->sceneObject()->SetLayer(3);
  cam->cullingMask = ~(1 << 3);
  s.Draw();
  ExpectNear(s.At(38, 60), kGreen, "culled layer not drawn");

  // The material's colour multiplies the sprite's.
  Material* m = new Material("Sprites/Default");
  s.assets.emplace_back(m);
  m->SetColor("_Color", Color{0, 0, 0, 1});
  r->SetSharedMaterial(m);
  s.Draw();
  ExpectNear(s.At(38, 60), kBlack, "material colour multiplies");
}

TEST(FrameRenderer, PerspectiveMakesFartherSpritesSmaller) {
  Scene s;
  Camera* cam = s.AddCamera();
  cam->orthographic = false;
  cam->fieldOfView = 60;
  Sprite* white = s.MakeSprite(Blocks(1, 1, 2, {{255, 255, 255, 255}}));  // 2x2 units
  SpriteRenderer* r = s.AddSprite(white, {0, 0, 0});
  auto width = [&] {
    s.Draw();
    int n = 0;
    for (int x = 0; x < 80; ++x) n += s.At(x, 60).r > 128;
    return n;
  };
  const int near = width();
  r->transform()->SetPosition({0, 0, 10});  // twice as far
  const int far = width();
  EXPECT_GT(near, 0);
  EXPECT_NEAR(far * 2, near, 2) << "near " << near << " far " << far;
  r->transform()->SetPosition({0, 0, -20});  // behind the camera
  EXPECT_EQ(width(), 0);
}

TEST(FrameRenderer, CanvasesDrawOverCamerasInSortingOrderWithGroupAlphaAndMasks) {
  Scene s;
  s.AddCamera();
  Canvas* high = s.AddCanvas(2);
  Canvas* low = s.AddCanvas(1);
  Image* red = s.AddUi(high->transform(), {0, 0}, {40, 40});
  red->SetColor(Color{1, 0, 0, 1});
  Image* green = s.AddUi(low->transform(), {20, 0}, {40, 40});
  green->SetColor(Color{0, 1, 0, 1});
  s.Draw();
  // Screen y 10 from the bottom is row 109 from the top.
  ExpectNear(s.At(30, 109), kRed, "higher sorting order drawn last");
  ExpectNear(s.At(50, 109), kGreen, "only the lower canvas");
  ExpectNear(s.At(70, 109), kBlue, "camera background");

  // A canvas group halves the red image: half red over green.
  red->sceneObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  s.Draw();
  ExpectNear(s.At(30, 109), Rgba{128, 128, 0, 255}, "group alpha blends", 4);
  ExpectNear(s.At(10, 109), Rgba{128, 0, 128, 255}, "group alpha over the background", 4);

  // A rect mask on a 20x20 parent clips its 40x40 child.
  SceneObject* maskObject = s.AddUi(low->transform(), {0, 60}, {20, 20})->sceneObject();
  maskObject->GetComponent<Image>()->SetColor(Color{1, 1, 1, 0});
  maskObject->AddComponent<RectMask>();
  Image* child = s.AddUi(maskObject->transform(), {0, 0}, {40, 40});
  child->SetColor(Color{1, 1, 1, 1});
  s.Draw();
  ExpectNear(s.At(10, 120 - 70), kWhite, "inside the mask");
  ExpectNear(s.At(30, 120 - 70), kBlue, "outside the mask, inside the child");
}

TEST(FrameRenderer, ImagesSlicedFilledRawAndBrokenTextures) {
  Scene s(120, 120);
  Canvas* c = s.AddCanvas();
  // 3x3 cells of 8 pixels: red frame, green centre; border 8 pixels on each side.
  const Rgba R{255, 0, 0, 255}, G{0, 255, 0, 255};
  Sprite* framed = s.MakeSprite(Blocks(3, 3, 8, {R, R, R, R, G, R, R, R, R}), 100, Vector4{8, 8, 8, 8});
  Image* sliced = s.AddUi(c->transform(), {0, 0}, {60, 60});
  sliced->SetSprite(framed);
  sliced->SetType(Image::Type::Sliced);
  s.Draw();
  ExpectNear(s.At(4, 115), kRed, "sliced: border stays 8 pixels");
  ExpectNear(s.At(14, 106), kGreen, "sliced: centre stretched from just inside the border");
  ExpectNear(s.At(30, 90), kGreen, "sliced: middle");
  sliced->SetFillCenter(false);
  s.Draw();
  ExpectNear(s.At(30, 90), kBlack, "no centre: nothing drawn there");

  Image* filled = s.AddUi(c->transform(), {60, 0}, {60, 60});
  filled->SetType(Image::Type::Filled);
  filled->SetFillMethod(Image::FillMethod::Horizontal);
  filled->SetFillAmount(0.5f);
  s.Draw();
  ExpectNear(s.At(75, 90), kWhite, "filled: the first half");
  ExpectNear(s.At(105, 90), kBlack, "filled: not the second half");

  // A raw image through the right half of its texture.
  RawImage* raw = s.AddUi<RawImage>(c->transform(), {0, 60}, {60, 60});
  auto tex = Blocks(2, 1, 8, {R, G});
  raw->SetTexture(tex.get());
  raw->SetUvRect(Rect{0.5f, 0, 0.5f, 1});
  s.Draw();
  ExpectNear(s.At(10, 30), kGreen, "raw image: right half of the texture fills it");

  // A sprite whose texture failed to load (none behind it): a visible placeholder, and the frame goes on.
  Image* bad = s.AddUi(c->transform(), {60, 60}, {60, 60});
  auto sprite = std::make_unique<Sprite>(Ref<Texture>(nullptr), Rect{0, 0, 4, 4}, Vector2{0.5f, 0.5f},
                                         Vector4{0, 0, 0, 0}, 100);
  bad->SetSprite(sprite.get());
  Image* after = s.AddUi(c->transform(), {100, 100}, {20, 20});  // drawn after the broken one
  after->SetColor(Color{0, 0, 1, 1});
  s.Draw();
  int magenta = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 60; x < 120; ++x) magenta += s.At(x, y).r > 200 && s.At(x, y).g < 50 && s.At(x, y).b > 200;
  EXPECT_GT(magenta, 500) << "placeholder checkerboard";
  ExpectNear(s.At(110, 10), kBlue, "graphics after the broken texture still draw");
}

int CountPixels(const Scene& s, int x0, int y0, int x1, int y1, bool (*pred)(Rgba)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pred(s.At(x, y));
  return n;
}

TEST(FrameRenderer, TextDrawsRichTextColoursAndTheMissingGlyphBox) {
  Scene s(200, 100);
  Canvas* c = s.AddCanvas();
  Text* t = s.AddUi<Text>(c->transform(), {0, 0}, {200, 100});
  ASSERT_NE(t->face(), nullptr) << "no UI font on this machine";
  t->SetFontSize(40);
  t->SetColor(Color{1, 1, 1, 1});
  t->SetText("HH<color=#ff0000>HH</color>");
  s.Draw();
  auto white = [](Rgba p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  auto red = [](Rgba p) { return p.r > 200 && p.g < 60 && p.b < 60; };
  const float split = t->generator().characters()[2].cursorPos.x;  // left edge of the first red H
  const int sx = static_cast<int>(split);
  EXPECT_GT(CountPixels(s, 0, 0, sx, 60, white), 50);
  EXPECT_EQ(CountPixels(s, 0, 0, sx, 60, red), 0);
  EXPECT_GT(CountPixels(s, sx, 0, 200, 60, red), 50);
  EXPECT_EQ(CountPixels(s, sx + 2, 0, 200, 60, white), 0);

  // Glyphs sit inside the cells the layout gave them (the same metrics).
  for (const TextGlyph& g : t->generator().glyphs()) {
    const int x0 = static_cast<int>(g.cell.xMin()), x1 = static_cast<int>(g.cell.xMax());
    EXPECT_GT(CountPixels(s, x0, 0, x1, 100, [](Rgba p) { return p.r > 200; }), 20) << "glyph at " << x0;
  }

  // A character the font lacks draws the font's missing-glyph box: something, not nothing.
  t->SetText("\xee\x80\x80");  // U+E000, private use
  s.Draw();
  EXPECT_GT(CountPixels(s, 0, 0, 200, 100, white), 20);
  t->SetText(" ");
  s.Draw();
  EXPECT_EQ(CountPixels(s, 0, 0, 200, 100, white), 0);
}

TEST(FrameRenderer, SmallSceneMatchesItsReferencePicture) {
  Scene s(96, 128);
  s.AddCamera({0.2f, 0.3f, 0.5f, 1}, 6.4f);
  Sprite* checker = s.MakeSprite(Blocks(2, 2, 4, {{255, 200, 0, 255}, {40, 40, 40, 255}, {40, 40, 40, 255}, {255, 200, 0, 255}}), 4);
  SpriteRenderer* a = s.AddSprite(checker, {-1, 2, 0});
  a->transform()->SetLocalScale({1.5f, 1.5f, 1});
  SpriteRenderer* b = s.AddSprite(checker, {1.5f, 1, 0});
  b->color = Color{0.5f, 1, 1, 0.75f};
  b->sortingOrder = 1;
  b->transform()->SetLocalEulerAngles({0, 0, 30});
  Canvas* c = s.AddCanvas();
  Image* bar = s.AddUi(c->transform(), {8, 8}, {80, 12});
  bar->SetColor(Color{0.1f, 0.1f, 0.1f, 0.8f});
  Image* fill = s.AddUi(bar->transform(), {2, 2}, {76, 8});
  fill->SetColor(Color{0.2f, 0.9f, 0.3f, 1});
  fill->SetType(Image::Type::Filled);
  fill->SetFillMethod(Image::FillMethod::Horizontal);
  fill->SetFillAmount(0.5f);
  Text* label = s.AddUi<Text>(c->transform(), {8, 24}, {80, 30});
  ASSERT_NE(label->face(), nullptr);
  label->SetFontSize(14);
  label->SetColor(Color{1, 1, 1, 1});
  label->SetText("50<color=#ffcc00>%</color>");
  ASSERT_FALSE(label->generator().glyphs().empty()) << "the label must fit its rectangle";
  s.Draw();
  // Text may differ slightly with the font build: allow a few stray pixels.
  const auto r = hearth::test::ComparePicture(s.frame, 96, 128, "reference/small_scene.png", 8, 0.01);
  EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace
