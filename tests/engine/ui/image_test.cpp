// Image geometry against worked numbers: simple, sliced, tiled and filled (linear and radial), UVs from the
// sprite's place in its texture, preserve-aspect, alpha hit testing; raw image UV rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/assets/texture.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;

struct Fixture {
  Engine e;
  std::unique_ptr<Texture> texture;
  std::unique_ptr<Sprite> sprite;
  Image* image = nullptr;
  UiRect* rect = nullptr;

  // A 100 x 60 sprite at (50, 20) in a 200 x 100 texture, border 10 left, 5 bottom, 20 right, 15 top; the
  // texture's alpha is 0 in its left half and 255 in its right half.
  Fixture() {
    std::vector<uint8_t> px(200 * 100 * 4, 255);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) px[(static_cast<size_t>(y) * 200 + x) * 4 + 3] = 0;
    texture = std::make_unique<Texture>(200, 100, std::move(px));
    sprite = std::make_unique<Sprite>(Ref<Texture>(texture.get()), Rect{50, 20, 100, 60}, Vector2{0.5f, 0.5f},
                                      Vector4{10, 5, 20, 15}, 100);
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<UiRect>();
    canvas->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("Image");
    rect = o->AddComponent<UiRect>();
    rect->SetParent(canvas->transform(), false);
    rect->SetPivot(Vector2{0, 0});
    rect->SetSizeDelta(Vector2{300, 200});
    image = o->AddComponent<Image>();
    image->SetSprite(sprite.get());
  }
};

// The distinct quads' corners as (xmin, ymin, xmax, ymax), in mesh order.
std::vector<Vector4> Quads(const UiMesh& m) {
  std::vector<Vector4> out;
  for (size_t i = 0; i + 3 < m.vertices.size(); i += 4)
    out.push_back(Vector4{m.vertices[i].position.x, m.vertices[i].position.y, m.vertices[i + 2].position.x,
                          m.vertices[i + 2].position.y});
  return out;
}

float Area(const UiMesh& m) {
  float area = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vector3& a = m.vertices[static_cast<size_t>(m.indices[i])].position;
    const Vector3& b = m.vertices[static_cast<size_t>(m.indices[i + 1])].position;
    const Vector3& c = m.vertices[static_cast<size_t>(m.indices[i + 2])].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
  }
  return area;
}

TEST(Image, SimpleDrawsTheRectangleWithTheSpritesUvs) {
  Fixture f;
  const UiMesh& m = f.image->mesh();
  ASSERT_EQ(m.quadCount(), 1);
  EXPECT_EQ(Quads(m)[0], (Vector4{0, 0, 300, 200}));
  EXPECT_FLOAT_EQ(m.vertices[0].uv.x, 0.25f);  // 50 / 200
  EXPECT_FLOAT_EQ(m.vertices[0].uv.y, 0.2f);   // 20 / 100
  EXPECT_FLOAT_EQ(m.vertices[2].uv.x, 0.75f);  // 150 / 200
  EXPECT_FLOAT_EQ(m.vertices[2].uv.y, 0.8f);   // 80 / 100

  // Preserve aspect: 100:60 in 300 x 200 is 300 x 180, lifted by the pivot (0: at the bottom).
  f.image->SetPreserveAspect(true);
  EXPECT_EQ(Quads(f.image->mesh())[0], (Vector4{0, 0, 300, 180}));
}

TEST(Image, SlicedKeepsTheBordersAndStretchesTheMiddle) {
  Fixture f;
  f.image->SetType(Image::Type::Sliced);
  const UiMesh& m = f.image->mesh();
  ASSERT_EQ(m.quadCount(), 9);
  const auto q = Quads(m);
  // Columns at 0 | 10 | 280 | 300, rows at 0 | 5 | 185 | 200; quads go column by column, bottom up.
  EXPECT_EQ(q[0], (Vector4{0, 0, 10, 5}));
  EXPECT_EQ(q[4], (Vector4{10, 5, 280, 185}));
  EXPECT_EQ(q[8], (Vector4{280, 185, 300, 200}));
  // The middle's UVs are the sprite's inner part: x 60..130 of 200, y 25..65 of 100.
  const size_t mid = 4 * 4;
  EXPECT_FLOAT_EQ(m.vertices[mid].uv.x, 0.3f);
  EXPECT_FLOAT_EQ(m.vertices[mid].uv.y, 0.25f);
  EXPECT_FLOAT_EQ(m.vertices[mid + 2].uv.x, 0.65f);
  EXPECT_FLOAT_EQ(m.vertices[mid + 2].uv.y, 0.65f);

  f.image->SetFillCenter(false);
  EXPECT_EQ(f.image->mesh().quadCount(), 8);

  // Smaller than its borders, they shrink in proportion and meet: 10 + 20 in 15 wide become 5 + 10, 5 + 15 in
  // 10 high become 2.5 + 7.5.
  f.image->SetFillCenter(true);
  f.rect->SetSizeDelta(Vector2{15, 10});
  const auto small = Quads(f.image->mesh());
  ASSERT_EQ(small.size(), 4u) << "the middle row and column are empty";
  EXPECT_EQ(small[0], (Vector4{0, 0, 5, 2.5f}));
  EXPECT_EQ(small[3], (Vector4{5, 2.5f, 15, 10}));
}

TEST(Image, TiledRepeatsTheInnerPartAndCutsTheLastTiles) {
  Fixture f;
  f.image->SetType(Image::Type::Tiled);
  // Inner tile 70 x 40; inner area 270 x 180 -> 4 x 5 tiles (the last column 60 wide, the last row 20 high).
  const UiMesh& m = f.image->mesh();
  const auto q = Quads(m);
  const int centre = 4 * 5, edges = 2 * 4 + 2 * 5, corners = 4;
  ASSERT_EQ(static_cast<int>(q.size()), centre + edges + corners);
  EXPECT_EQ(q[0], (Vector4{10, 5, 80, 45}));
  // Last centre tile: top-right, cut to 60 x 20 with UVs cut alike.
  EXPECT_EQ(q[centre - 1], (Vector4{220, 165, 280, 185}));
  const size_t last = static_cast<size_t>(centre - 1) * 4;
  EXPECT_NEAR(m.vertices[last + 2].uv.x, 0.3f + 0.35f * 60 / 70, 1e-6);
  EXPECT_NEAR(m.vertices[last + 2].uv.y, 0.25f + 0.4f * 20 / 40, 1e-6);
}

TEST(Image, LinearFillCutsFromItsOrigin) {
  Fixture f;
  f.image->SetType(Image::Type::Filled);
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount;
    Vector4 quad;
    float uv0x, uv2x;
  };
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, 0.25f, {0, 0, 75, 200}, 0.25f, 0.375f},
      {Image::FillMethod::Horizontal, 1, 0.25f, {225, 0, 300, 200}, 0.625f, 0.75f},
      {Image::FillMethod::Vertical, 0, 0.5f, {0, 0, 300, 100}, 0.25f, 0.75f},
      {Image::FillMethod::Vertical, 1, 0.5f, {0, 100, 300, 200}, 0.25f, 0.75f},
  };
  for (const Case& c : cases) {
    f.image->SetFillMethod(c.method);
    f.image->SetFillOrigin(c.origin);
    f.image->SetFillAmount(c.amount);
    const UiMesh& m = f.image->mesh();
    ASSERT_EQ(m.quadCount(), 1);
    EXPECT_EQ(Quads(m)[0], c.quad) << static_cast<int>(c.method) << " origin " << c.origin;
    EXPECT_FLOAT_EQ(m.vertices[0].uv.x, c.uv0x);
    EXPECT_FLOAT_EQ(m.vertices[2].uv.x, c.uv2x);
  }
  f.image->SetFillAmount(0);
  EXPECT_EQ(f.image->mesh().quadCount(), 0);
  f.image->SetFillAmount(7);
  EXPECT_FLOAT_EQ(f.image->fillAmount(), 1) << "clamped";
}

TEST(Image, RadialFillCoversTheWedgeFromItsOrigin) {
  Fixture f;
  f.image->SetType(Image::Type::Filled);
  f.rect->SetSizeDelta(Vector2{200, 200});
  const float full = 200 * 200;
  struct Case {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;
    Vector2 inside, outside;  // a point the wedge covers, and one it does not
  };
  const Case cases[] = {
      // 360 from the bottom, clockwise: a quarter is the bottom-left quadrant.
      {Image::FillMethod::Radial360, 0, true, 0.25f, full / 4, {50, 50}, {150, 50}},
      {Image::FillMethod::Radial360, 0, false, 0.25f, full / 4, {150, 50}, {50, 50}},
      // An eighth from the bottom: the triangle centre, bottom-middle, bottom-left corner.
      {Image::FillMethod::Radial360, 0, true, 0.125f, full / 8, {60, 20}, {20, 60}},
      {Image::FillMethod::Radial360, 2, true, 0.5f, full / 2, {150, 100.5f}, {50, 100}},
      // 180 from the bottom edge's middle, clockwise from the left: half is the left half.
      {Image::FillMethod::Radial180, 0, true, 0.5f, full / 2, {50, 150}, {150, 150}},
      // 90 from the bottom-left corner, clockwise from the up ray: half is the triangle above the diagonal.
      {Image::FillMethod::Radial90, 0, true, 0.5f, full / 2, {20, 150}, {150, 20}},
  };
  for (const Case& c : cases) {
    f.image->SetFillMethod(c.method);
    f.image->SetFillOrigin(c.origin);
    f.image->SetFillClockwise(c.clockwise);
    f.image->SetFillAmount(c.amount);
    const UiMesh& m = f.image->mesh();
    EXPECT_NEAR(Area(m), c.area, 1) << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    auto covers = [&](Vector2 p) {
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3& a = m.vertices[static_cast<size_t>(m.indices[i])].position;
        const Vector3& b = m.vertices[static_cast<size_t>(m.indices[i + 1])].position;
        const Vector3& d = m.vertices[static_cast<size_t>(m.indices[i + 2])].position;
        auto side = [](Vector3 u, Vector3 v, Vector2 q) { return (v.x - u.x) * (q.y - u.y) - (q.x - u.x) * (v.y - u.y); };
        const float s1 = side(a, b, p), s2 = side(b, d, p), s3 = side(d, a, p);
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) return true;
      }
      return false;
    };
    EXPECT_TRUE(covers(c.inside)) << static_cast<int>(c.method) << " origin " << c.origin;
    EXPECT_FALSE(covers(c.outside)) << static_cast<int>(c.method) << " origin " << c.origin;
  }
}

TEST(Image, AlphaHitTestUsesTheSpritesPixels) {
  Fixture f;
  f.image->alphaHitTestMinimumThreshold = 0.5f;
  f.rect->SetSizeDelta(Vector2{100, 60});
  // The image's lower-left is at the canvas's centre (540, 960); the sprite spans texture x 50..150, whose
  // left 50 pixels are transparent.
  EXPECT_FALSE(f.image->Raycast(Vector2{540 + 25, 960 + 30}, nullptr));
  EXPECT_TRUE(f.image->Raycast(Vector2{540 + 75, 960 + 30}, nullptr));
  f.image->alphaHitTestMinimumThreshold = 0;
  EXPECT_TRUE(f.image->Raycast(Vector2{540 + 25, 960 + 30}, nullptr));
}

TEST(RawImage, DrawsItsUvRectangle) {
  Engine e;
  SceneObject* o = SceneObject::Create("Raw");
  auto* r = o->AddComponent<UiRect>();
  r->SetPivot(Vector2{0, 0});
  r->SetSizeDelta(Vector2{64, 32});
  auto* raw = o->AddComponent<RawImage>();
  raw->SetUvRect(Rect{0.5f, 0.25f, 0.5f, 0.5f});
  const UiMesh& m = raw->mesh();
  ASSERT_EQ(m.quadCount(), 1);
  EXPECT_EQ(m.vertices[0].uv, (Vector2{0.5f, 0.25f}));
  EXPECT_EQ(m.vertices[2].uv, (Vector2{1, 0.75f}));
  EXPECT_EQ(m.vertices[2].position, (Vector3{64, 32, 0}));
}

}  // namespace
