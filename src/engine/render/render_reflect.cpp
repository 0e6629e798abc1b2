// Script registration of renderers and their property blocks.
#include "engine/lua/bind.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// A block made here belongs to no renderer: values set in it change nothing until SetBlock copies
// them into one.
std::shared_ptr<PropertyBlock> NewBlock() { return std::make_shared<PropertyBlock>(); }
Material* SharedMaterial(Renderer& r) { return r.sharedMaterial(); }
void SetSharedMaterial(Renderer& r, Material* m) { r.SetSharedMaterial(m); }
// Overwrites all of `b`, so values set in it beforehand are lost. To change one override and keep
// the others, get the block, set the value and hand the block back.
void GetBlock(Renderer& r, PropertyBlock& b) { r.GetPropertyBlock(b); }
// The renderer keeps its own copy, so later changes to `b` need another call. An empty block
// removes every override, and HasPropertyBlock then returns false.
void SetBlock(Renderer& r, PropertyBlock& b) { r.SetPropertyBlock(b); }
bool BlockEmpty(PropertyBlock& b) { return b.isEmpty(); }

}  // namespace

// isEmpty is registered with a getter alone, sharedMaterial with a getter and a setter.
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
      .method<&PropertyBlock::HasProperty>("HasProperty")
      .method<&PropertyBlock::Clear>("Clear")
      .property<&BlockEmpty>("isEmpty");
  ClassBuilder<Renderer>("Engine.Renderer")
      .base<Component>()
      .property<&SharedMaterial, &SetSharedMaterial>("sharedMaterial")
      .method<&GetBlock>("GetPropertyBlock")
      .method<&SetBlock>("SetPropertyBlock")
      .method<&Renderer::HasPropertyBlock>("HasPropertyBlock");
}

}  // namespace engine
