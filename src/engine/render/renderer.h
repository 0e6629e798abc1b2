#pragma once
// A renderer's material and its per-renderer properties: a property block that overrides the shared
// material's values for this renderer only. What draws it is the renderer's business; this is the state
// that content and scripts set.
#include <map>
#include <memory>
#include <string>

#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/core/component.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector4.h"

namespace engine {

class PropertyBlock {
 public:
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  void SetColor(const std::string& name, Color value) { colors_[name] = value; }
  void SetVector(const std::string& name, Vector4 value) { vectors_[name] = value; }
  void SetTexture(const std::string& name, Texture* texture) { textures_[name] = Ref<Texture>(texture); }
  void SetInt(const std::string& name, int value) { ints_[name] = value; }
  int GetInt(const std::string& name) const;  // 0 when unset
  float GetFloat(const std::string& name) const;   // 0 when unset
  Color GetColor(const std::string& name) const;   // clear (all 0) when unset
  Vector4 GetVector(const std::string& name) const;
  Texture* GetTexture(const std::string& name) const;
  bool HasProperty(const std::string& name) const;
  bool isEmpty() const {
    return floats_.empty() && colors_.empty() && vectors_.empty() && textures_.empty() && ints_.empty();
  }
  void Clear();
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, Vector4>& vectors() const { return vectors_; }
  const std::map<std::string, Ref<Texture>>& textures() const { return textures_; }
  const std::map<std::string, int>& ints() const { return ints_; }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, Ref<Texture>> textures_;
  std::map<std::string, int> ints_;
};

class Renderer : public Component {
 public:
  Renderer() = default;
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  // A disabled renderer draws nothing.
  bool enabled = true;
  // Drawing order among a camera's renderers and canvases: sorting layer, then order in layer.
  int sortingLayer = 0;
  int sortingOrder = 0;
  Material* sharedMaterial() const { return sharedMaterial_.get(); }
  void SetSharedMaterial(Material* material);
  // This renderer's own copy of the shared material, made on first use and drawn from then on, so that
  // changing it changes no other renderer. Null when there is no material to copy.
  Material* material();
  // What draws: the instance when one was made, else the shared material.
  Material* drawnMaterial() const { return instance_ ? instance_.get() : sharedMaterial_.get(); }
  // Copies the renderer's per-renderer properties into `block` (replacing what it held).
  void GetPropertyBlock(PropertyBlock& block) const { block = block_; }
  // The renderer's per-renderer properties become a copy of `block`.
  void SetPropertyBlock(const PropertyBlock& block) { block_ = block; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }

 private:
  Ref<Material> sharedMaterial_;
  // Owned by this renderer; a script may destroy it first (then the handle reads null).
  Ref<Material> instance_;
  void DropInstance();
  PropertyBlock block_;
};

}  // namespace engine
