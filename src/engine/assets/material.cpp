/*
 * Looks up and copies a material's properties, and builds materials from JSON through the
 * registered decoder. DecodeMaterial makes the material first, then fills it section by section
 * through the public setters. A bad entry drops the half-filled material and returns null with the
 * reason in `error`, so a caller gets a whole material or none. The getters search one map each
 * and fall back to a default without adding an entry.
 */
#include "engine/assets/material.h"

#include "engine/assets/asset_types.h"

namespace engine {

// The caller owns the returned object. The shader goes in through the constructor, so a newly
// added member has to be copied here by hand too.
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

// Keywords do not count as properties. The maps are independent, so one name may be present in
// several of them.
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

namespace {

using nlohmann::json;

// JSON: shader, floats, colors, vectors, textures (paths in the same bundle), keywords.
std::unique_ptr<Asset> DecodeMaterial(const AssetSource& src, std::string& error) {
  std::optional<json> parsed = decode::Json(src.entry.bytes, error);
  if (!parsed) return nullptr;
  const json& j = *parsed;
  // The shader is the one required key; each section below may be absent.
  if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string()) {
    error = "a material needs \"shader\"";
    return nullptr;
  }
  auto m = std::make_unique<Material>(j["shader"].get<std::string>());
  // `why` is taken by value, so a message built from `error` itself, as in the texture case, is
  // complete before `error` is overwritten.
  auto fail = [&](std::string why) -> std::unique_ptr<Asset> {
    error = std::move(why);
    return nullptr;
  };
  if (auto it = j.find("floats"); it != j.end()) {
    if (!it->is_object()) return fail("\"floats\" must be an object");
    for (auto& [k, v] : it->items()) {
      float f = 0;
      if (!decode::Float(v, f)) return fail("float " + k + " is not a number a float can hold");
      m->SetFloat(k, f);
    }
  }
  if (auto it = j.find("colors"); it != j.end()) {
    if (!it->is_object()) return fail("\"colors\" must be an object");
    for (auto& [k, v] : it->items()) {
      // Four numbers are tried first, then three. For [0.5, 0, 0] the fourth slot is not filled,
      // so alpha stays 1.
      float c[4] = {1, 1, 1, 1};
      if (!decode::Floats(v, 4, c) && !decode::Floats(v, 3, c))
        return fail("colour " + k + " must be [r, g, b] or [r, g, b, a]");
      m->SetColor(k, Color(c[0], c[1], c[2], c[3]));
    }
  }
  if (auto it = j.find("vectors"); it != j.end()) {
    if (!it->is_object()) return fail("\"vectors\" must be an object");
    for (auto& [k, v] : it->items()) {
      float c[4] = {0, 0, 0, 0};
      if (!decode::Floats(v, 4, c)) return fail("vector " + k + " must be [x, y, z, w]");
      m->SetVector(k, Vector4(c[0], c[1], c[2], c[3]));
    }
  }
  if (auto it = j.find("textures"); it != j.end()) {
    if (!it->is_object()) return fail("\"textures\" must be an object");
    for (auto& [k, v] : it->items()) {
      if (!v.is_string()) return fail("texture " + k + " must be a path");
      // The cast gives null both for a failed load and for an asset that is not a texture.
      auto* tex = dynamic_cast<Texture*>(src.load(v.get<std::string>(), ResultType::Texture, error));
      if (!tex) return fail("texture " + k + ": " + error);
      m->SetTexture(k, tex);
    }
  }
  if (auto it = j.find("keywords"); it != j.end()) {
    if (!it->is_array()) return fail("\"keywords\" must be a list");
    for (auto& k : *it) {
      if (!k.is_string()) return fail("keywords are texts");
      m->EnableKeyword(k.get<std::string>());
    }
  }
  return m;
}

// Built during static initialisation; it ties the "mat" ending to DecodeMaterial.
const AssetTypeRegistration kMaterial{{
    .number = AssetType::Material,
    .name = "Material",
    .endings = {"mat"},
    .decode = DecodeMaterial,
    .cppType = typeid(Material),
    .scriptClass = "Engine.Material",
}};

}  // namespace

}  // namespace engine
