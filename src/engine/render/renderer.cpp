/*
 * Looks up per-renderer property values and manages the renderer's private material. The instance
 * is cloned lazily from the shared material, and it is dropped when the shared material is set or
 * the renderer dies.
 */
#include "engine/render/renderer.h"

namespace engine {

float PropertyBlock::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

Color PropertyBlock::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

Vector4 PropertyBlock::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4() : it->second;
}

Texture* PropertyBlock::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  // Null means unset or set to null; HasProperty tells the two apart, since it counts entries.
  return it == textures_.end() ? nullptr : it->second.get();
}

int PropertyBlock::GetInt(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

// Each type has its own map, so one name may hold a float and a colour at once; a match in any map
// counts.
bool PropertyBlock::HasProperty(const std::string& name) const {
  return floats_.count(name) || colors_.count(name) || vectors_.count(name) || textures_.count(name) ||
         ints_.count(name);
}

Renderer::~Renderer() { DropInstance(); }

void Renderer::DropInstance() {
  // One whose destruction a script asked for is the world's to delete.
  if (Material* m = instance_.get(); m && !m->destroyRequested()) delete m;
  // Emptying the handle lets material() clone again on its next call.
  instance_ = Ref<Material>();
}

void Renderer::SetSharedMaterial(Material* material) {
  sharedMaterial_ = Ref<Material>(material);
  DropInstance();
}

Material* Renderer::material() {
  if (!instance_) {
    Material* shared = sharedMaterial_.get();
    if (!shared) return nullptr;
    auto* copy = static_cast<Material*>(shared->Clone());
    copy->SetName(shared->name() + " (Instance)");
    instance_ = Ref<Material>(copy);
  }
  return instance_.get();
}

void PropertyBlock::Clear() {
  floats_.clear();
  colors_.clear();
  vectors_.clear();
  textures_.clear();
  ints_.clear();
}

}  // namespace engine
