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

// The script shares ownership of the block it makes. Renderers copy blocks in and out, so this
// object never becomes a renderer's own storage.
std::shared_ptr<PropertyBlock> NewBlock() { return std::make_shared<PropertyBlock>(); }
// Changes made to this material show on every renderer that shares it and has no instance of its
// own, since drawnMaterial() prefers the instance.
Material* SharedMaterial(Renderer& r) { return r.sharedMaterial(); }
// Assigning, even the material already set, also drops this renderer's instance, so edits made
// through `material` are lost and the next read of it clones afresh.
void SetSharedMaterial(Renderer& r, Material* m) { r.SetSharedMaterial(m); }
// Reading this has an effect: the first read clones the shared material, and the renderer draws
// the clone from then on. It is registered without a setter; assigning `sharedMaterial` is what
// replaces it.
Material* MaterialInstance(Renderer& r) { return r.material(); }
void GetBlock(Renderer& r, PropertyBlock& b) { r.GetPropertyBlock(b); }
// The renderer keeps a copy, so later edits to `b` change nothing until it is set again. Setting
// an empty block removes the overrides.
void SetBlock(Renderer& r, PropertyBlock& b) { r.SetPropertyBlock(b); }
bool BlockEmpty(PropertyBlock& b) { return b.isEmpty(); }
Sprite* SpriteOf(SpriteRenderer& r) { return r.sprite(); }
void SetSpriteOf(SpriteRenderer& r, Sprite* s) { r.SetSprite(s); }
std::string LayerNameOf(Renderer& r) { return SortingLayers::NameOf(r.sortingLayer); }
// A name the project does not have is an error the script hears, not a silent move to another layer.
void SetLayerNameOf(Renderer& r, const std::string& name) {
  const int id = SortingLayers::IdOf(name);
  // Thrown before the assignment, so a failed set leaves the renderer on its old layer.
  if (id < 0) throw std::invalid_argument("no sorting layer named \"" + name + "\"");
  r.sortingLayer = id;
}
std::vector<std::string> LayerNames() { return SortingLayers::names(); }
void SetLayerNames(std::vector<std::string> names) { SortingLayers::Set(names); }
// Nothing is thrown here for an unknown name: the negative id goes back to the script, which has
// to test for it.
int LayerIdOf(const std::string& name) { return SortingLayers::IdOf(name); }
std::string LayerNameOfId(int id) { return SortingLayers::NameOf(id); }
int ClearFlagsOf(Camera& c) { return static_cast<int>(c.clearFlags); }
void SetClearFlagsOf(Camera& c, int f) {
  // Keeps the cast below within the four values registered as ClearFlags: 0 or 5 throws, and the
  // camera keeps its old flags.
  if (f < 1 || f > 4) throw std::invalid_argument("Camera.clearFlags must be 1..4");
  c.clearFlags = static_cast<Camera::ClearFlags>(f);
}
Vector3 WorldToScreen(Camera& c, Vector3 p) { return c.WorldToScreenPoint(p); }
// Saves the frame being run as a PNG once it is drawn; false when no engine can draw (nothing set up).
bool CaptureScreenshot(const std::string& path) {
  ScreenCapture* capture = ScreenCapture::Current();
  if (!capture) return false;
  capture->CaptureThisFrame(path);
  // True means the path was queued, not that a file exists. The write happens in the capture's
  // render step, and a failure there shows only in the log and the failed count.
  return true;
}

RenderTexture* NewRenderTexture(int w, int h, std::optional<int> depth) {
  // Checked on the raw numbers, because the constructor silently raises a width or height below 1
  // to 1.
  Texture::CheckScriptSize(w, h, "RenderTexture");
  // Only a missing depth becomes 24; an explicit 0 is passed on as 0.
  return new RenderTexture(w, h, depth.value_or(24));
}

}  // namespace

// Entries bound as fields reach the member directly, while those needing a check, a conversion or
// a side effect go through the functions above. A property given one accessor has no setter. The
// ClearFlags numbers must stay in step with the range SetClearFlagsOf accepts.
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
  ClassBuilder<RenderTexture>("Engine.RenderTexture")
      .base<Texture>()
      .constructor<&NewRenderTexture>()
      .property<&RenderTexture::depth>("depth")
      .staticProperty<&RenderTexture::active, &RenderTexture::SetActive>("active");
  ClassBuilder<ScreenCapture>("Engine.ScreenCapture").staticMethod<&CaptureScreenshot>("CaptureScreenshot");
}

}  // namespace engine
