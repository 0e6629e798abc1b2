#include "engine/assets/material.h"

namespace engine {

Asset* Material::Clone() const {
  auto* m = new Material(shader_);
  m->SetPath(path());
  m->SetName(name());
  m->floats_ = floats_;
  m->colors_ = colors_;
  m->vectors_ = vectors_;
  m->textures_ = textures_;
  m->ints_ = ints_;
  m->keywords_ = keywords_;
  return m;
}

bool Material::HasProperty(const std::string& name) const {
  return floats_.count(name) || colors_.count(name) || vectors_.count(name) || textures_.count(name) ||
         ints_.count(name);
}

float Material::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

Color Material::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color(1, 1, 1, 1) : it->second;
}

Vector4 Material::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vector4() : it->second;
}

int Material::GetInt(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

Texture* Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second.get();
}

}  // namespace engine
