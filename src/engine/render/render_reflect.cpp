// Script registration of renderers and their property blocks.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/lua/bind.h"
#include "engine/render/camera.h"
#include "engine/render/light_2d.h"
#include "engine/render/render_texture.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/renderer.h"
#include "engine/render/screen_capture.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

std::shared_ptr<PropertyBlock> NewBlock() { return std::make_shared<PropertyBlock>(); }
Material* SharedMaterial(Renderer& r) { return r.sharedMaterial(); }
void SetSharedMaterial(Renderer& r, Material* m) { r.SetSharedMaterial(m); }
Material* MaterialInstance(Renderer& r) { return r.material(); }
void GetBlock(Renderer& r, PropertyBlock& b) { r.GetPropertyBlock(b); }
void SetBlock(Renderer& r, PropertyBlock& b) { r.SetPropertyBlock(b); }
bool BlockEmpty(PropertyBlock& b) { return b.isEmpty(); }
Sprite* SpriteOf(SpriteRenderer& r) { return r.sprite(); }
void SetSpriteOf(SpriteRenderer& r, Sprite* s) { r.SetSprite(s); }
std::string LayerNameOf(Renderer& r) { return SortingLayers::NameOf(r.sortingLayer); }
// A name the project does not have is an error the script hears, not a silent move to another layer.
void SetLayerNameOf(Renderer& r, const std::string& name) {
  const int id = SortingLayers::IdOf(name);
  if (id < 0) throw std::invalid_argument("no sorting layer named \"" + name + "\"");
  r.sortingLayer = id;
}
std::vector<std::string> LayerNames() { return SortingLayers::names(); }
void SetLayerNames(std::vector<std::string> names) { SortingLayers::Set(names); }
int LayerIdOf(const std::string& name) { return SortingLayers::IdOf(name); }
std::string LayerNameOfId(int id) { return SortingLayers::NameOf(id); }
int ClearFlagsOf(Camera& c) { return static_cast<int>(c.clearFlags); }
void SetClearFlagsOf(Camera& c, int f) {
  if (f < 1 || f > 4) throw std::invalid_argument("Camera.clearFlags must be 1..4");
  c.clearFlags = static_cast<Camera::ClearFlags>(f);
}
Vector3 WorldToScreen(Camera& c, Vector3 p) { return c.WorldToScreenPoint(p); }
// Saves the frame being run as a PNG once it is drawn; false when no engine can draw (nothing set up).
bool CaptureScreenshot(const std::string& path) {
  ScreenCapture* capture = ScreenCapture::Current();
  if (!capture) return false;
  capture->CaptureThisFrame(path);
  return true;
}

// Textures scripts make: owned by nobody until Object.Destroy, as clones are. Sizes are checked here so
// that a script's mistake is an error it hears rather than an allocation the process cannot make.
void CheckSize(int w, int h, const char* what) {
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
    throw std::invalid_argument(std::string(what) + " size must be 1..8192 on each side, not " + std::to_string(w) + "x" +
                                std::to_string(h));
}
Texture* NewTexture(int w, int h) {
  CheckSize(w, h, "Texture");
  return new Texture(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0));
}
RenderTexture* NewRenderTexture(int w, int h, std::optional<int> depth) {
  CheckSize(w, h, "RenderTexture");
  return new RenderTexture(w, h, depth.value_or(24));
}
// Reads `source` of the active render texture (or the frame) into the texture at (x, y); false when
// nothing has been drawn to read.
bool TexReadPixels(Texture& t, Rect source, int x, int y) {
  ScreenCapture* capture = ScreenCapture::Current();
  return capture && capture->renderer().ReadPixels(t, source, x, y);
}
size_t TexelAt(const Texture& t, int x, int y) {
  if (x < 0 || y < 0 || x >= t.width() || y >= t.height())
    throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) + " is outside the " +
                            std::to_string(t.width()) + "x" + std::to_string(t.height()) + " texture");
  return (static_cast<size_t>(t.height() - 1 - y) * static_cast<size_t>(t.width()) + static_cast<size_t>(x)) * 4;
}
// Pixels are addressed from the bottom-left, as sprite rectangles are.
Color TexGetPixel(Texture& t, int x, int y) {
  const uint8_t* p = &t.pixels()[TexelAt(t, x, y)];
  return Color{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}
void TexSetPixel(Texture& t, int x, int y, Color c) {
  uint8_t* p = &t.mutablePixels()[TexelAt(t, x, y)];
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
  p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(c.a);
}
std::vector<Color> TexGetPixels(Texture& t) {
  std::vector<Color> out;
  out.reserve(static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()));
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) out.push_back(TexGetPixel(t, x, y));
  return out;
}
void TexApply(Texture& t) { t.Apply(); }

}  // namespace

HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<PropertyBlock>("Engine.PropertyBlock")
      .constructor<&NewBlock>()
      .method<&PropertyBlock::SetFloat>("SetFloat")
      .method<&PropertyBlock::SetColor>("SetColor")
      .method<&PropertyBlock::SetVector>("SetVector")
      .method<&PropertyBlock::SetTexture>("SetTexture")
      .method<&PropertyBlock::GetFloat>("GetFloat")
      .method<&PropertyBlock::GetColor>("GetColor")
      .method<&PropertyBlock::GetVector>("GetVector")
      .method<&PropertyBlock::GetTexture>("GetTexture")
      .method<&PropertyBlock::SetInt>("SetInt")
      .method<&PropertyBlock::GetInt>("GetInt")
      .method<&PropertyBlock::HasProperty>("HasProperty")
      .method<&PropertyBlock::Clear>("Clear")
      .property<&BlockEmpty>("isEmpty");
  ClassBuilder<Renderer>("Engine.Renderer")
      .base<Component>()
      .property<&SharedMaterial, &SetSharedMaterial>("sharedMaterial")
      .property<&MaterialInstance>("material")
      .method<&GetBlock>("GetPropertyBlock")
      .method<&SetBlock>("SetPropertyBlock")
      .method<&Renderer::HasPropertyBlock>("HasPropertyBlock")
      .field<&Renderer::enabled>("enabled")
      .field<&Renderer::sortingLayer>("sortingLayerID")
      .property<&LayerNameOf, &SetLayerNameOf>("sortingLayerName")
      .field<&Renderer::sortingOrder>("sortingOrder");
  ClassBuilder<SpriteRenderer>("Engine.SpriteRenderer")
      .base<Renderer>()
      .property<&SpriteOf, &SetSpriteOf>("sprite")
      .field<&SpriteRenderer::color>("color")
      .field<&SpriteRenderer::flipX>("flipX")
      .field<&SpriteRenderer::flipY>("flipY");
  ClassBuilder<Camera>("Engine.Camera")
      .base<Behaviour>()
      .field<&Camera::orthographic>("orthographic")
      .field<&Camera::orthographicSize>("orthographicSize")
      .field<&Camera::fieldOfView>("fieldOfView")
      .field<&Camera::nearClipPlane>("nearClipPlane")
      .field<&Camera::farClipPlane>("farClipPlane")
      .property<&ClearFlagsOf, &SetClearFlagsOf>("clearFlags")
      .field<&Camera::backgroundColor>("backgroundColor")
      .field<&Camera::cullingMask>("cullingMask")
      .field<&Camera::depth>("depth")
      .field<&Camera::rect>("rect")
      .property<&Camera::pixelRect>("pixelRect")
      .method<&WorldToScreen>("WorldToScreenPoint")
      .property<&Camera::targetTexture, &Camera::SetTargetTexture>("targetTexture")
      .method<&Camera::Render>("Render")
      .enumeration("ClearFlags", {{"Skybox", 1}, {"SolidColor", 2}, {"Depth", 3}, {"Nothing", 4}});
  ClassBuilder<SortingLayers>("Engine.SortingLayer")
      .staticProperty<&LayerNames, &SetLayerNames>("layers")
      .staticMethod<&LayerIdOf>("NameToID")
      .staticMethod<&LayerNameOfId>("IDToName");
  ClassBuilder<Light2D>("Engine.Light2D")
      .base<Behaviour>()
      .field<&Light2D::color>("color")
      .field<&Light2D::intensity>("intensity")
      .field<&Light2D::targetSortingLayers>("targetSortingLayers");
  // The texture class itself is registered with the assets; read-back and writing are the renderer's.
  ClassBuilder<Texture>("Engine.Texture")
      .constructor<&NewTexture>()
      .method<&TexReadPixels>("ReadPixels")
      .method<&TexGetPixel>("GetPixel")
      .method<&TexSetPixel>("SetPixel")
      .method<&TexGetPixels>("GetPixels")
      .method<&TexApply>("Apply");
  ClassBuilder<RenderTexture>("Engine.RenderTexture")
      .base<Texture>()
      .constructor<&NewRenderTexture>()
      .property<&RenderTexture::depth>("depth")
      .staticProperty<&RenderTexture::active, &RenderTexture::SetActive>("active");
  ClassBuilder<ScreenCapture>("Engine.ScreenCapture").staticMethod<&CaptureScreenshot>("CaptureScreenshot");
}

}  // namespace engine
