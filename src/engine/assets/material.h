/*
 * Stores what a material feeds its shader in one map per value type, plus a set of enabled
 * keywords. Setters insert or overwrite in their own map alone, so setting a float leaves a colour
 * of the same name in place. Getters are const lookups with a fallback, which makes HasProperty
 * the way to tell an unset value from one that equals the fallback.
 */
#pragma once
// A material: a shader name, named float, colour, vector and texture properties, and keywords.
#include <map>
#include <set>
#include <string>

#include "engine/assets/asset.h"
#include "engine/assets/texture.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector4.h"

namespace engine {

class Material : public Asset {
 public:
  explicit Material(std::string shader = {}) : shader_(std::move(shader)) {}
  AssetType type() const override { return AssetType::Material; }
  // Copies the properties; textures are shared with the original (not owned).
  Asset* Clone() const override;

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); }

  bool HasProperty(const std::string& name) const;
  float GetFloat(const std::string& name) const;  // 0 when unset
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  Color GetColor(const std::string& name) const;  // white when unset
  void SetColor(const std::string& name, Color value) { colors_[name] = value; }
  // A default-constructed Vector4 when unset.
  Vector4 GetVector(const std::string& name) const;
  void SetVector(const std::string& name, Vector4 value) { vectors_[name] = value; }
  int GetInt(const std::string& name) const;  // 0 when unset
  void SetInt(const std::string& name, int value) { ints_[name] = value; }
  // Null when unset. The pointer is borrowed, not handed over.
  Texture* GetTexture(const std::string& name) const;
  // Setting null still creates an entry, so HasProperty answers true for that name afterwards.
  void SetTexture(const std::string& name, Texture* texture) { textures_[name] = Ref<Texture>(texture); }

  // Enabling a keyword twice keeps one entry, so a single DisableKeyword turns it off.
  void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
  const std::set<std::string>& keywords() const { return keywords_; }

  // These accessors return the live maps, in name order: later setter calls show through the
  // reference, which is valid only as long as the material.
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }
  const std::map<std::string, Vector4>& vectors() const { return vectors_; }
  const std::map<std::string, Ref<Texture>>& textures() const { return textures_; }
  const std::map<std::string, int>& ints() const { return ints_; }

 private:
  std::string shader_;
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Vector4> vectors_;
  std::map<std::string, Ref<Texture>> textures_;
  std::map<std::string, int> ints_;
  std::set<std::string> keywords_;
};

}  // namespace engine
