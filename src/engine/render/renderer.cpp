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
  return it == textures_.end() ? nullptr : it->second.get();
}

int PropertyBlock::GetInt(const std::string& name) const {
  auto it = ints_.find(name);
  return it == ints_.end() ? 0 : it->second;
}

bool PropertyBlock::HasProperty(const std::string& name) const {
  return floats_.count(name) || colors_.count(name) || vectors_.count(name) || textures_.count(name) ||
         ints_.count(name);
}

void PropertyBlock::Clear() {
  floats_.clear();
  colors_.clear();
  vectors_.clear();
  textures_.clear();
  ints_.clear();
}

}  // namespace engine
