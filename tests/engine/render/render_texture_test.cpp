// Render textures: a camera with a target texture draws into it (its viewport and aspect from the
// texture), what shows the texture shows this frame's picture the right way up, Camera::Render draws on
// demand, and read-back copies pixels into a writable texture that draws once applied.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/texture.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace {

using namespace engine;

std::unique_ptr<Texture> Solid(int side, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
  for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  return std::make_unique<Texture>(side, side, std::move(px));
}

struct Rig {
  Engine engine{EngineOptions{1.0 / 60, true}};
  ScreenCapture capture{engine};
  std::vector<std::unique_ptr<Object>> assets;
  RenderTexture target{20, 20};
  Camera* into = nullptr;
  Camera* screen = nullptr;
  RawImage* shown = nullptr;

  Rig() {
    Screen::SetSize(40, 40);
    // The texture's camera sees only layer 3: a red sprite below a green one, each 2x1 units of a 2x2 view.
    SceneObject* c = SceneObject::Create("IntoCamera");
    c->transform()->SetPosition({0, 0, -10});
    into = c->AddComponent<Camera>();
    into->orthographicSize = 1;
    into->cullingMask = 1 << 3;
    into->backgroundColor = Color{0, 0, 1, 1};
    into->SetTargetTexture(&target);
    AddSprite(Solid(2, 255, 0, 0), {0, -0.5f, 0});
    AddSprite(Solid(2, 0, 255, 0), {0, 0.5f, 0});
    // The screen's camera sees everything else: a black background, the texture on an overlay image.
    SceneObject* s = SceneObject::Create("ScreenCamera");
    screen = s->AddComponent<Camera>();
    screen->cullingMask = ~(1 << 3);
    screen->backgroundColor = Color{0, 0, 0, 1};
    SceneObject* co = SceneObject::Create("Canvas");
    co->AddComponent<UiRect>();
    co->AddComponent<Canvas>();
    SceneObject* o = SceneObject::Create("Shown");
    auto* r = o->AddComponent<UiRect>();
    r->SetParent(co->transform(), false);
    r->SetAnchorMin({0, 0});
    r->SetAnchorMax({0, 0});
    r->SetPivot({0, 0});
    r->SetSizeDelta({20, 20});
    r->SetAnchoredPosition({0, 0});  // the screen's lower-left quarter
    shown = o->AddComponent<RawImage>();
    shown->SetTexture(&target);
  }
  void AddSprite(std::unique_ptr<Texture> t, Vector3 at) {
    auto sprite = std::make_unique<Sprite>(Ref<Texture>(t.get()), Rect{0, 0, 2, 2}, Vector2{0.5f, 0.5f}, Vector4{0, 0, 0, 0}, 1);
    // 2x2 texels at 1 per unit, squashed to 2x1 units.
    SceneObject* o = SceneObject::Create("S");
    o->SetLayer(3);
    o->transform()->SetPosition(at);
    o->transform()->SetLocalScale({1, 0.5f, 1});
    o->AddComponent<SpriteRenderer>()->SetSprite(sprite.get());
    assets.push_back(std::move(t));
    assets.push_back(std::move(sprite));
  }
};

struct Px {
  int r, g, b;
};
Px At(const std::vector<uint8_t>& rgba, int width, int x, int y) {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2]};
}
bool Is(Px p, int r, int g, int b) { return std::abs(p.r - r) < 8 && std::abs(p.g - g) < 8 && std::abs(p.b - b) < 8; }

TEST(RenderTexture, ACameraDrawsIntoItAndTheScreenShowsItTheRightWayUp) {
  Rig rig;
  FrameRenderer& renderer = rig.capture.renderer();
  ASSERT_TRUE(renderer.Render(rig.engine.world())) << renderer.error();
  EXPECT_EQ(rig.into->pixelRect().width, 20) << "the viewport is the texture's";
  std::vector<uint8_t> texture;
  ASSERT_TRUE(renderer.ReadTarget(rig.target, texture));
  EXPECT_TRUE(Is(At(texture, 20, 10, 3), 0, 255, 0)) << "green on top";
  EXPECT_TRUE(Is(At(texture, 20, 10, 16), 255, 0, 0)) << "red below";

  const std::vector<uint8_t> frame = renderer.Rgba();
  // The image fills the lower-left quarter: rows 20-39 from the top, columns 0-19.
  Px top = At(frame, 40, 10, 23), bottom = At(frame, 40, 10, 36), outside = At(frame, 40, 30, 10);
  EXPECT_TRUE(Is(top, 0, 255, 0)) << top.r << "," << top.g << "," << top.b;
  EXPECT_TRUE(Is(bottom, 255, 0, 0)) << bottom.r << "," << bottom.g << "," << bottom.b;
  EXPECT_TRUE(Is(outside, 0, 0, 0)) << "the screen camera's own background";
}

TEST(RenderTexture, CameraRenderDrawsOnDemandAndReadPixelsFillsAWritableTexture) {
  Rig rig;
  rig.into->SetEnabled(false);  // only drawn when asked
  FrameRenderer& renderer = rig.capture.renderer();
  ASSERT_TRUE(rig.into->Render());
  std::vector<uint8_t> texture;
  ASSERT_TRUE(renderer.ReadTarget(rig.target, texture));
  EXPECT_TRUE(Is(At(texture, 20, 10, 3), 0, 255, 0));

  // Read the render texture's top half into a writable texture, apply it, and show that instead.
  Texture copy(20, 20, std::vector<uint8_t>(20 * 20 * 4, 0));
  RenderTexture::SetActive(&rig.target);
  ASSERT_TRUE(renderer.ReadPixels(copy, Rect{0, 10, 20, 10}, 0, 0));  // to the copy's bottom half
  RenderTexture::SetActive(nullptr);
  EXPECT_TRUE(Is(At(copy.pixels(), 20, 10, 15), 0, 255, 0)) << "bottom half of the copy: the green";
  EXPECT_EQ(copy.pixels()[(5 * 20 + 10) * 4 + 3], 0) << "its top half untouched";
  rig.shown->SetTexture(&copy);
  copy.Apply();
  ASSERT_TRUE(renderer.Render(rig.engine.world()));
  std::vector<uint8_t> frame = renderer.Rgba();
  EXPECT_TRUE(Is(At(frame, 40, 10, 36), 0, 255, 0)) << "the applied copy draws";
  // Changed again and applied: uploaded again.
  for (size_t i = 0; i < copy.mutablePixels().size(); i += 4) copy.mutablePixels()[i] = 255, copy.mutablePixels()[i + 1] = 255;
  copy.Apply();
  ASSERT_TRUE(renderer.Render(rig.engine.world()));
  frame = renderer.Rgba();
  EXPECT_TRUE(Is(At(frame, 40, 10, 36), 255, 255, 0)) << "re-uploaded after Apply";

  // Read-back of the screen itself (no active texture).
  Texture screen(40, 40, std::vector<uint8_t>(40 * 40 * 4, 0));
  ASSERT_TRUE(renderer.ReadPixels(screen, Rect{0, 0, 40, 40}, 0, 0));
  EXPECT_TRUE(Is(At(screen.pixels(), 40, 10, 36), 255, 255, 0));
}

}  // namespace
