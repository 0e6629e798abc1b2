// What the GPU renderer adds: per-vertex colour across a triangle, material programs whose properties reach
// their uniforms, stencil masks, drawables of a kind registered from outside the renderer, and its faults
// (a program that fails to build, no context at all, a GL error named by the call that caused it).
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <memory>

#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/gles/gl_check.h"
#include "engine/render/light_2d.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "support/log_capture.h"

namespace {

using namespace engine;

// Channels are int so that a failure message prints them as numbers; uint8_t would stream as
// characters.
struct Px {
  int r, g, b, a;
};

// A quad over the graphic's rectangle whose corners carry their own colours and uv1 values.
class CornerQuad : public Graphic {
 public:
  // A plain field: writing it after the mesh was built changes nothing on screen until the mesh is
  // populated again.
  Color corners[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};  // bottom-left, top-left, top-right, bottom-right
  Vector4 uv1{0, 0, 0, 0};

 protected:
  // Builds one quad whose corners run round the rectangle, in the same order as corners. The
  // texture coordinates follow from the index: i = 2 and 3 are the right edge (u = 1), i = 1 and 2
  // the top edge (v = 1), so the top-right corner, i = 2, gets (1, 1).
  void OnPopulateMesh(UiMesh& mesh) override {
    mesh.Clear();
    const Rect r = GetPixelAdjustedRect();
    const Vector2 p[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    UiVertex q[4];
    for (int i = 0; i < 4; ++i) {
      q[i].position = Vector3{p[i].x, p[i].y, 0};
      q[i].color = corners[i];
      q[i].uv = Vector2{(i == 2 || i == 3) ? 1.f : 0.f, (i == 1 || i == 2) ? 1.f : 0.f};
      // The same value goes to all four corners, so interpolation leaves it constant over the
      // quad.
      q[i].uv1 = uv1;
    }
    mesh.AddQuad(q);
  }
};

// A renderer kind the renderer's core knows nothing of: a square of its colour, one unit wide.
class SquareRenderer : public Renderer {
 public:
  Color color{1, 1, 1, 1};
};

// The static_cast relies on the registration below, which ties this function to
// typeid(SquareRenderer). color.a is not carried over, so the vertices keep DrawVertex's own
// alpha.
void DrawSquare(Renderer& base, DrawContext& context) {
  auto& r = static_cast<SquareRenderer&>(base);
  const Vector3 c = context.camera->WorldToScreenPoint(r.transform()->position());
  // Half a world unit in pixels: the view is 2 * orthographicSize units high, so with the 80-pixel
  // target and size 4 this is 0.5 * 80 / 8 = 5, a square 10 pixels wide.
  const float h = 0.5f * float(context.targetHeight) / (2 * context.camera->orthographicSize);
  DrawVertex v[4];
  const float xs[4] = {c.x - h, c.x - h, c.x + h, c.x + h}, ys[4] = {c.y - h, c.y + h, c.y + h, c.y - h};
  for (int i = 0; i < 4; ++i) v[i].x = xs[i], v[i].y = ys[i], v[i].r = r.color.r, v[i].g = r.color.g, v[i].b = r.color.b;
  // The state is set before the quad is added, so that the quad is batched with this renderer's
  // material. The white texture leaves the vertex colour as it is.
  context.batcher.SetState(context.StateFor(r.sharedMaterial(), nullptr, context.textures.White()));
  context.batcher.AddQuad(v[0], v[1], v[2], v[3]);
}

// The comma expression runs the registration while globals are initialised, before any test
// starts; the bool only gives it a variable to hang on. The registry therefore has to be usable
// during static initialisation.
const bool squareRegistered = (RegisterRendererDrawable(typeid(SquareRenderer), DrawSquare), true);

// engine is declared first, so it exists before the constructor body creates scene objects, and it
// is destroyed last, after the assets and the renderer.
struct World {
  Engine engine;
  FrameRenderer renderer;
  std::vector<std::unique_ptr<Object>> assets;
  std::vector<uint8_t> frame;
  Camera* camera = nullptr;
  World() {
    Screen::SetSize(80, 80);
    SceneObject* o = SceneObject::Create("Camera");
    o->transform()->SetPosition(Vector3{0, 0, -10});
    camera = o->AddComponent<Camera>();
    camera->backgroundColor = Color{0, 0, 0, 1};
    // At this scale world (-2, 0) is pixel (20, 40). World y runs up and rows run down, so (0, 2)
    // is pixel (40, 20).
    camera->orthographicSize = 4;  // 10 pixels per unit, origin at (40, 40)
  }
  // With the default ppu of 1 a texel is a world unit: White() covers the whole 8-unit view and
  // White(2) is 20 pixels wide. The pointers taken here stay valid when assets grows, since moving
  // a unique_ptr does not move the object it owns.
  Sprite* White(int size = 8, float ppu = 1) {
    auto t = std::make_unique<Texture>(size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4, 255));
    auto s = std::make_unique<Sprite>(Ref<Texture>(t.get()), Rect{0, 0, float(size), float(size)}, Vector2{0.5f, 0.5f},
                                      Vector4{0, 0, 0, 0}, ppu);
    Sprite* raw = s.get();
    assets.push_back(std::move(t));
    assets.push_back(std::move(s));
    return raw;
  }
  // assets owns the material; the caller borrows the pointer for as long as the World lives.
  Material* NewMaterial(const char* shader) {
    auto m = std::make_unique<Material>(shader);
    Material* raw = m.get();
    assets.push_back(std::move(m));
    return raw;
  }
  SpriteRenderer* AddSprite(Sprite* s, Vector3 at, int order = 0) {
    SceneObject* o = SceneObject::Create("Sprite");
    o->transform()->SetPosition(at);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(s);
    r->sortingOrder = order;
    return r;
  }
  // Makes a new canvas on every call and puts the graphic under it. With anchors and pivot at (0,
  // 0), pos is the bottom-left corner measured from the canvas's own: pos (20, 30) with size (40,
  // 20) covers columns 20 to 59 and rows 30 to 49 of the 80-pixel frame.
  template <typename G>
  G* AddUi(Vector2 pos, Vector2 size, Canvas** canvasOut = nullptr) {
    SceneObject* co = SceneObject::Create("Canvas");
    co->AddComponent<UiRect>();
    Canvas* canvas = co->AddComponent<Canvas>();
    if (canvasOut) *canvasOut = canvas;
    SceneObject* o = SceneObject::Create("Ui");
    auto* r = o->AddComponent<UiRect>();
    r->SetParent(co->transform(), false);
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({0, 0});
    r->SetPivot({0, 0});
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
    return o->AddComponent<G>();
  }
  void Draw() {
    // ASSERT_TRUE leaves only this function: after a failed Render, frame keeps its earlier pixels
    // and the calling test goes on.
    ASSERT_TRUE(renderer.Render(engine.world())) << renderer.error();
    frame = renderer.Rgba();
  }
  // x from the left, y from the top.
  Px At(int x, int y) const {
    // 80 is the width set in the constructor, with four bytes to a pixel: At(20, 40) starts at
    // byte (40 * 80 + 20) * 4 = 12880.
    const uint8_t* p = &frame[(static_cast<size_t>(y) * 80 + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// Alpha is not compared; the fourth number in want is there only to complete the Px. The tolerance
// absorbs rounding, such as 0.5 * 255 = 127.5 against 128.
void ExpectNear(Px got, Px want, const char* where, int tol = 4) {
  EXPECT_TRUE(std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
      << where << ": got " << got.r << "," << got.g << "," << got.b << " want " << want.r << "," << want.g << ","
      << want.b;
}

// CornerQuad has no drawable registered, so what appears is the mesh from OnPopulateMesh. The two
// samples in column 20, near the top and near the bottom, lie in different triangles whichever
// diagonal splits the quad.
TEST(RenderEffects, PerVertexColourRunsAcrossTheQuadAndUnregisteredGraphicsDrawTheirMesh) {
  World w;
  auto* q = w.AddUi<CornerQuad>({0, 0}, {80, 80});
  q->corners[0] = q->corners[1] = Color{1, 0, 0, 1};  // left edge red
  q->corners[2] = q->corners[3] = Color{0, 0, 1, 1};  // right edge blue
  w.Draw();
  const Px left = w.At(0, 40), mid = w.At(40, 40), right = w.At(79, 40);
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.b, 15);
  EXPECT_GT(right.b, 240);
  EXPECT_LT(right.r, 15);
  // The centre of pixel 40 is 40.5 / 80 = 0.506 of the way across, so blue is 0.506 * 255 = 129
  // and red the remaining 126.
  ExpectNear(mid, Px{126, 0, 129, 255}, "halfway: half of each", 6);
  // Both triangles of the quad agree (no first-vertex colour per triangle): the same column, top and bottom.
  ExpectNear(w.At(20, 5), w.At(20, 75), "one column, either triangle", 2);
}

TEST(RenderEffects, MaterialPropertiesReachTheirProgramsUniformsAndTheBlockOverridesThem) {
  World w;
  SpriteRenderer* s = w.AddSprite(w.White(), {0, 0, 0});
  Material* m = w.NewMaterial("UI/Brightness");
  m->SetFloat("_Brightness", 0.5f);
  s->SetSharedMaterial(m);
  w.Draw();
  ExpectNear(w.At(40, 40), Px{128, 128, 128, 255}, "white at half brightness");
  m->SetFloat("_Value", 0.25f);
  w.Draw();
  // White times 0.5 plus 0.25 is 0.75, and 0.75 * 255 = 191.
  ExpectNear(w.At(40, 40), Px{191, 191, 191, 255}, "lifted by _Value");
  PropertyBlock block;
  // Zeros set in the block count as values: they replace the material's 0.5 and 0.25 instead of
  // being taken as unset.
  block.SetFloat("_Brightness", 0.f);
  block.SetFloat("_Value", 0.f);
  s->SetPropertyBlock(block);
  w.Draw();
  ExpectNear(w.At(40, 40), Px{0, 0, 0, 255}, "the block's values win");
  // A second sprite with the same program and no values reads zero, not what the first one set.
  s->SetPropertyBlock(PropertyBlock());
  SpriteRenderer* other = w.AddSprite(w.White(2), {2, 0, 0}, 1);  // 20 pixels round (60, 40)
  Material* plain = w.NewMaterial("UI/Brightness");
  plain->SetFloat("_Brightness", 0.5f);
  other->SetSharedMaterial(plain);
  w.Draw();
  ExpectNear(w.At(30, 40), Px{191, 191, 191, 255}, "first sprite");
  // 191 here would mean that the first sprite's _Value of 0.25 was still in the uniform when this
  // one was drawn.
  ExpectNear(w.At(60, 40), Px{128, 128, 128, 255}, "second sprite: its own values only (no _Value)");
}

TEST(RenderEffects, AMaterialInstanceChangesOnlyItsOwnRenderer) {
  World w;
  Material* shared = w.NewMaterial("UI/Brightness");
  shared->SetFloat("_Brightness", 1.f);
  SpriteRenderer* a = w.AddSprite(w.White(2), {-2, 0, 0});
  SpriteRenderer* b = w.AddSprite(w.White(2), {2, 0, 0});
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);
  // The first material() call gives this renderer an instance of its own; later calls return that
  // same one, so a value set through it cannot reach b, which still uses shared.
  Material* own = a->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own) << "made once";
  own->SetFloat("_Brightness", 0.5f);
  w.Draw();
  ExpectNear(w.At(20, 40), Px{128, 128, 128, 255}, "the instance's value");
  ExpectNear(w.At(60, 40), Px{255, 255, 255, 255}, "the other renderer keeps the shared value");
  EXPECT_EQ(shared->GetFloat("_Brightness"), 1.f);
}

TEST(RenderEffects, ColorBlendReadsUv1OnlyWhenTheCanvasPassesIt) {
  World w;
  Canvas* canvas = nullptr;
  auto* q = w.AddUi<CornerQuad>({0, 0}, {80, 80}, &canvas);
  q->uv1 = Vector4{1, 0, 0, 1};  // blend towards red
  q->SetMaterial(w.NewMaterial("UI/ColorBlend"));
  // The canvas decides whether uv1 is passed to the program; filling it in the mesh is not enough,
  // as the second half of the test shows.
  canvas->additionalShaderChannels = Canvas::kTexCoord1;
  q->SetVerticesDirty();
  w.Draw();
  ExpectNear(w.At(40, 40), Px{255, 0, 0, 255}, "white times the uv1 red");
  // The mesh still carries the red uv1; only the canvas flag changes. White times a zero uv1 gives
  // black.
  canvas->additionalShaderChannels = 0;
  w.Draw();
  ExpectNear(w.At(40, 40), Px{0, 0, 0, 255}, "uv1 not passed: the program reads zero");
}

// The mask covers columns 0 to 39 and rows 20 to 59, the content the whole frame. The mask has the
// lower sorting order because its id must be in the stencil before the content is compared with
// it.
TEST(RenderEffects, StencilMaskCutsContentThatComparesEqualAndOnlyWithItsId) {
  World w;
  // The mask: a 4x4-unit square on the left, id 2; the content: an 8x8-unit white square over everything.
  SpriteRenderer* mask = w.AddSprite(w.White(4), {-2, 0, 0}, 0);
  Material* maskMaterial = w.NewMaterial("UI/Mask3D");
  maskMaterial->SetInt("_ID", 2);
  mask->SetSharedMaterial(maskMaterial);
  SpriteRenderer* content = w.AddSprite(w.White(8), {0, 0, 0}, 1);
  Material* item = w.NewMaterial("Sprites/Default");
  item->SetInt("_ID", 2);
  item->SetInt("_MaskComp", 3);  // Equal
  content->SetSharedMaterial(item);
  w.Draw();
  ExpectNear(w.At(25, 40), Px{255, 255, 255, 255}, "inside the mask");
  ExpectNear(w.At(60, 40), Px{0, 0, 0, 255}, "outside the mask: cut");
  ExpectNear(w.At(25, 5), Px{0, 0, 0, 255}, "above the mask: cut");
  item->SetInt("_MaskComp", 8);  // Always
  w.Draw();
  ExpectNear(w.At(60, 40), Px{255, 255, 255, 255}, "Always ignores the mask");
  item->SetInt("_MaskComp", 3);
  // The mask still writes 2, so a content id of 3 is unequal inside the mask as well as outside
  // it.
  item->SetInt("_ID", 3);
  w.Draw();
  ExpectNear(w.At(25, 40), Px{0, 0, 0, 255}, "another id: nothing passes");
  // The mask itself draws nothing visible.
  content->enabled = false;
  w.Draw();
  ExpectNear(w.At(25, 40), Px{0, 0, 0, 255}, "the mask is invisible");
}

TEST(RenderEffects, AKindRegisteredOutsideTheRendererDrawsAndSortsWithSprites) {
  World w;
  SceneObject* o = SceneObject::Create("Square");
  auto* square = o->AddComponent<SquareRenderer>();
  square->color = Color{0, 1, 0, 1};
  square->sortingOrder = 2;
  SpriteRenderer* s = w.AddSprite(w.White(), {0, 0, 0}, 1);
  s->color = Color{1, 0, 0, 1};
  w.Draw();
  ExpectNear(w.At(40, 40), Px{0, 255, 0, 255}, "the square, higher order, on top");
  // The square spans only pixels 35 to 44 each way, while the sprite fills the frame, so row 20
  // shows the sprite alone.
  ExpectNear(w.At(40, 20), Px{255, 0, 0, 255}, "the sprite around it");
  square->sortingOrder = 0;
  w.Draw();
  ExpectNear(w.At(40, 40), Px{255, 0, 0, 255}, "lower order: under the sprite");
}

TEST(RenderEffects, AProgramThatFailsToBuildIsNamedAndFallsBackToTheDefault) {
  World w;
  SpriteRenderer* s = w.AddSprite(w.White(), {0, 0, 0});
  s->color = Color{0, 0, 1, 1};
  w.Draw();  // makes the device
  ASSERT_NE(w.renderer.device(), nullptr);
  w.renderer.device()->RegisterProgram("Test/Broken", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n",
                                       "#version 300 es\nthis is not glsl\n");
  Material* m = w.NewMaterial("Test/Broken");
  s->SetSharedMaterial(m);
  // The capture starts after RegisterProgram, so the error expected below has to come from
  // drawing: the program is built when first used. The second draw checks that the failure is
  // remembered.
  hearth::test::LogCapture log;
  w.Draw();
  w.Draw();
  // ASSERT rather than EXPECT, because the lines below index Errors()[0].
  ASSERT_EQ(log.Errors().size(), 1u) << "one error, not one per frame";
  EXPECT_NE(log.Errors()[0].find("shader program Test/Broken failed to build"), std::string::npos) << log.Errors()[0];
  EXPECT_NE(log.Errors()[0].find("default program"), std::string::npos) << log.Errors()[0];
  ExpectNear(w.At(40, 40), Px{0, 0, 255, 255}, "drawn with the default program");
}

TEST(RenderEffects, NoContextIsOneErrorNoFramesAndTheRunGoesOn) {
  Screen::SetSize(16, 16);
  Engine engine;
  SceneObject::Create("Camera")->AddComponent<Camera>();
  // This factory stands in for the default way of making a context: it fails by returning null and
  // leaves its reason in error, which the logged line must repeat.
  FrameRenderer renderer([](std::string& error) -> std::unique_ptr<GraphicsContext> {
    error = "no display here";
    return nullptr;
  });
  hearth::test::LogCapture log;
  // Render fails on all three passes but logs once, and the engine can still step after it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(renderer.Render(engine.world()));
    engine.Step();
  }
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "cannot draw frames: no display here");
  std::string error;
  EXPECT_FALSE(renderer.WritePng("/nonexistent/x.png", error));
}

TEST(RenderEffects, AGlErrorIsLoggedWithTheCallThatLeftIt) {
  World w;
  w.Draw();  // makes the device, its context current
  hearth::test::LogCapture log;
  // An unknown capability makes GL record GL_INVALID_ENUM, 0x0500. This needs a current context,
  // hence the draw above.
  glEnable(0x7fff);  // no such capability
  EXPECT_FALSE(gles::CheckGlError("glEnable(0x7fff)", "here.cpp", 7));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "GL error 0x0500 (GL_INVALID_ENUM) after glEnable(0x7fff) at here.cpp:7");
  // Reading a GL error clears it, so a second check with no GL call between finds none.
  EXPECT_TRUE(gles::CheckGlError("nothing", "here.cpp", 8)) << "the error was taken";
}

TEST(RenderEffects, AGlobalLightTintsLitSpritesOfTheLayersItTargetsOnly) {
  World w;
  // Default is placed ahead of the names given, which is why Room gets id 1.
  SortingLayers::Set({"Room"});
  const int room = SortingLayers::IdOf("Room");
  ASSERT_EQ(room, 1);
  Material* lit = w.NewMaterial("Sprites/Lit2D");
  SpriteRenderer* inRoom = w.AddSprite(w.White(2), {-2, 0, 0});
  inRoom->sortingLayer = room;
  inRoom->SetSharedMaterial(lit);
  SpriteRenderer* elsewhere = w.AddSprite(w.White(2), {2, 0, 0});
  elsewhere->SetSharedMaterial(lit);
  SpriteRenderer* unlit = w.AddSprite(w.White(2), {0, 2, 0});
  unlit->sortingLayer = room;
  w.Draw();
  ExpectNear(w.At(20, 40), Px{255, 255, 255, 255}, "no light: lit sprites draw as they are");
  // The light targets Room only. Of the three sprites, one is lit and in Room, one is lit but on
  // the default layer, and one is in Room without the lit material; only the first may change.
  auto* light = SceneObject::Create("Light")->AddComponent<Light2D>();
  light->color = Color{1, 0.5f, 0, 1};
  light->intensity = 0.5f;
  light->targetSortingLayers = {room};
  w.Draw();
  // Red 1 * 0.5 = 0.5 is 128, green 0.5 * 0.5 = 0.25 is 64, blue stays 0.
  ExpectNear(w.At(20, 40), Px{128, 64, 0, 255}, "the room's lit sprite: colour times intensity");
  ExpectNear(w.At(60, 40), Px{255, 255, 255, 255}, "another layer: not this light's");
  ExpectNear(w.At(40, 20), Px{255, 255, 255, 255}, "the default program ignores lights");
  light->SetEnabled(false);
  w.Draw();
  ExpectNear(w.At(20, 40), Px{255, 255, 255, 255}, "light off");
  // The layer list is static and outlives this World, so it is put back for the tests that follow.
  SortingLayers::Set({});
}

// A texture's filter and wrap modes reach the device: a red and a blue texel stretched over 40 pixels
// blend in the middle only when bilinear; a UV rectangle twice the texture's size tiles it only when
// repeating; and a change of mode after the first draw takes effect on the next.
TEST(RenderEffects, ATexturesFilterAndWrapModesAreHowItIsSampled) {
  World w;
  auto owned = std::make_unique<Texture>(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255});
  Texture* texture = owned.get();
  w.assets.push_back(std::move(owned));
  Canvas* canvas = nullptr;
  auto* image = w.AddUi<RawImage>({20, 30}, {40, 20}, &canvas);
  image->SetTexture(texture);
  w.Draw();
  // The centre of pixel 39 is 19.5 of 40 pixels into the image, just left of the seam. Bilinear
  // filtering mixes about 0.525 red with 0.475 blue, so both channels are well above 60.
  const Px middle = w.At(39, 40);
  EXPECT_TRUE(middle.r > 60 && middle.b > 60) << "bilinear blends: " << middle.r << "," << middle.b;
  texture->SetFilterMode(Texture::FilterMode::Point);
  w.Draw();
  ExpectNear(w.At(30, 40), Px{255, 0, 0, 255}, "point: the left texel");
  ExpectNear(w.At(50, 40), Px{0, 0, 255, 255}, "point: the right texel");
  const Px edge = w.At(39, 40);
  EXPECT_TRUE((edge.r > 250 && edge.b < 5) || (edge.b > 250 && edge.r < 5)) << "point never blends";

  // The 40 pixels now span u from 0 to 2, so one copy of the texture takes 20 pixels and one texel
  // 10.
  image->SetUvRect(Rect{0, 0, 2, 1});  // the texture twice across
  w.Draw();
  ExpectNear(w.At(35, 40), Px{0, 0, 255, 255}, "clamp: the second half is the edge texel");
  ExpectNear(w.At(55, 40), Px{0, 0, 255, 255}, "clamp: the second half is the edge texel");
  texture->SetWrapMode(Texture::WrapMode::Repeat);
  w.Draw();
  // Pixel 45 has u = 25.5 / 20 = 1.275. Repeating wraps that to 0.275, the red texel, where
  // clamping would stay on the blue edge. Pixel 55 is blue in both modes.
  ExpectNear(w.At(45, 40), Px{255, 0, 0, 255}, "repeat: the texture again from its left texel");
  ExpectNear(w.At(55, 40), Px{0, 0, 255, 255}, "repeat: and its right one");
}

TEST(RenderEffects, SortingLayersByNameDrawInTheProjectsOrder) {
  World w;
  // Default is given second but moves to the front, and the others keep their order, so the ids
  // are Default 0, F_DEFAULT_B 1 and Top 2.
  SortingLayers::Set({"F_DEFAULT_B", "Default", "Top"});
  EXPECT_EQ(SortingLayers::names(), (std::vector<std::string>{"Default", "F_DEFAULT_B", "Top"})) << "Default first";
  EXPECT_EQ(SortingLayers::IdOf("Top"), 2);
  EXPECT_EQ(SortingLayers::IdOf("Missing"), -1);
  EXPECT_EQ(SortingLayers::NameOf(1), "F_DEFAULT_B");
  SpriteRenderer* top = w.AddSprite(w.White(2), {0, 0, 0}, 0);
  top->sortingLayer = SortingLayers::IdOf("Top");
  top->color = Color{1, 0, 0, 1};
  // Same place and size as the first sprite, with order 100 against 0, so only the layer can keep
  // the red one on top.
  SpriteRenderer* below = w.AddSprite(w.White(2), {0, 0, 0}, 100);
  below->sortingLayer = SortingLayers::IdOf("F_DEFAULT_B");
  below->color = Color{0, 1, 0, 1};
  w.Draw();
  ExpectNear(w.At(40, 40), Px{255, 0, 0, 255}, "a later layer of the list wins over any order");
  SortingLayers::Set({});
}

}  // namespace
