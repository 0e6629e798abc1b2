#include "engine/assets/asset_decode.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_type_registry.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/core/json_depth.h"

namespace engine {
namespace {

using nlohmann::json;

// A number that fits a float (a larger one would convert to nonsense).
bool AsFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(v);
  return true;
}

float Num(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  float v = fallback;
  return it != j.end() && AsFloat(*it, v) ? v : fallback;
}

// [a, b, ...] of numbers, exactly n of them.
bool Floats(const json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!AsFloat(j[i], out[i])) return false;
  return true;
}

std::string Stem(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Rect, pivot, border and pixels per unit of one sprite description.
bool SpriteShape(const json& j, const Texture& tex, Rect& rect, Vector2& pivot, Vector4& border, std::string& error) {
  float r[4] = {0, 0, static_cast<float>(tex.width()), static_cast<float>(tex.height())};
  if (j.contains("rect") && !Floats(j["rect"], 4, r)) {
    error = "\"rect\" must be [x, y, width, height]";
    return false;
  }
  if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || r[0] + r[2] > tex.width() || r[1] + r[3] > tex.height()) {
    error = "the sprite's rect lies outside its texture";
    return false;
  }
  float p[2] = {0.5f, 0.5f};
  if (j.contains("pivot") && !Floats(j["pivot"], 2, p)) {
    error = "\"pivot\" must be [x, y]";
    return false;
  }
  float b[4] = {0, 0, 0, 0};
  if (j.contains("border") && !Floats(j["border"], 4, b)) {
    error = "\"border\" must be [left, bottom, right, top]";
    return false;
  }
  rect = Rect{r[0], r[1], r[2], r[3]};
  pivot = Vector2(p[0], p[1]);
  border = Vector4(b[0], b[1], b[2], b[3]);
  return true;
}

Asset* DecodeSprite(const json& j, const AssetLookup& load, std::string& error) {
  if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string()) {
    error = "a sprite needs \"texture\": the path of its texture";
    return nullptr;
  }
  auto* tex = dynamic_cast<Texture*>(load(j["texture"].get<std::string>(), ResultType::Texture, error));
  if (!tex) return nullptr;
  Rect rect;
  Vector2 pivot;
  Vector4 border;
  if (!SpriteShape(j, *tex, rect, pivot, border, error)) return nullptr;
  return new Sprite(Ref<Texture>(tex), rect, pivot, border, Num(j, "pixelsPerUnit", 100.f));
}

Asset* DecodeAtlas(const json& j, const AssetLookup& load, std::string& error) {
  if (!j.is_object() || !j.contains("texture") || !j["texture"].is_string() || !j.contains("sprites") ||
      !j["sprites"].is_array()) {
    error = "a sprite atlas needs \"texture\" and a \"sprites\" list";
    return nullptr;
  }
  auto* shared = dynamic_cast<Texture*>(load(j["texture"].get<std::string>(), ResultType::Texture, error));
  if (!shared) return nullptr;
  auto* atlas = new SpriteAtlas();
  // The atlas owns its own copy of the page, so unloading the bundle's texture never breaks it.
  atlas->SetTexture(static_cast<Texture*>(shared->Clone()));
  float ppu = Num(j, "pixelsPerUnit", 100.f);
  for (auto& s : j["sprites"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      error = "every atlas sprite needs a \"name\"";
      delete atlas;
      return nullptr;
    }
    Rect rect;
    Vector2 pivot;
    Vector4 border;
    if (!SpriteShape(s, *atlas->texture(), rect, pivot, border, error)) {
      error = "sprite " + s["name"].get<std::string>() + ": " + error;
      delete atlas;
      return nullptr;
    }
    if (atlas->GetSprite(s["name"].get<std::string>())) {
      error = "the atlas names sprite " + s["name"].get<std::string>() + " twice";
      delete atlas;
      return nullptr;
    }
    auto* sprite = new Sprite(Ref<Texture>(atlas->texture()), rect, pivot, border, Num(s, "pixelsPerUnit", ppu));
    sprite->SetName(s["name"].get<std::string>());
    atlas->AddSprite(sprite);
  }
  return atlas;
}

Asset* DecodeMaterial(const json& j, const AssetLookup& load, std::string& error) {
  if (!j.is_object() || !j.contains("shader") || !j["shader"].is_string()) {
    error = "a material needs \"shader\"";
    return nullptr;
  }
  auto* m = new Material(j["shader"].get<std::string>());
  auto fail = [&](std::string why) -> Asset* {
    error = std::move(why);
    delete m;
    return nullptr;
  };
  if (auto it = j.find("floats"); it != j.end()) {
    if (!it->is_object()) return fail("\"floats\" must be an object");
    for (auto& [k, v] : it->items()) {
      float f = 0;
      if (!AsFloat(v, f)) return fail("float " + k + " is not a number a float can hold");
      m->SetFloat(k, f);
    }
  }
  if (auto it = j.find("colors"); it != j.end()) {
    if (!it->is_object()) return fail("\"colors\" must be an object");
    for (auto& [k, v] : it->items()) {
      float c[4] = {1, 1, 1, 1};
      if (!Floats(v, 4, c) && !Floats(v, 3, c)) return fail("colour " + k + " must be [r, g, b] or [r, g, b, a]");
      m->SetColor(k, Color(c[0], c[1], c[2], c[3]));
    }
  }
  if (auto it = j.find("vectors"); it != j.end()) {
    if (!it->is_object()) return fail("\"vectors\" must be an object");
    for (auto& [k, v] : it->items()) {
      float c[4] = {0, 0, 0, 0};
      if (!Floats(v, 4, c)) return fail("vector " + k + " must be [x, y, z, w]");
      m->SetVector(k, Vector4(c[0], c[1], c[2], c[3]));
    }
  }
  if (auto it = j.find("textures"); it != j.end()) {
    if (!it->is_object()) return fail("\"textures\" must be an object");
    for (auto& [k, v] : it->items()) {
      if (!v.is_string()) return fail("texture " + k + " must be a path");
      auto* tex = dynamic_cast<Texture*>(load(v.get<std::string>(), ResultType::Texture, error));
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

Asset* DecodeScene(const json& j, const std::string& path, const AssetLookup& load, std::string& error) {
  if (!j.is_object() || !j.contains("roots") || !j["roots"].is_array()) {
    error = "a scene needs a \"roots\" list";
    return nullptr;
  }
  std::vector<json> roots;
  for (auto& r : j["roots"]) {
    if (r.is_string()) {
      auto* t = dynamic_cast<TemplateAsset*>(load(r.get<std::string>(), ResultType::Template, error));
      if (!t) return nullptr;
      roots.push_back(t->json());
    } else if (r.is_object()) {
      roots.push_back(r);
    } else {
      error = "scene roots are template paths or templates";
      return nullptr;
    }
  }
  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : Stem(path);
  return new SceneAsset(std::move(name), std::move(roots));
}

json ParseJson(std::string_view bytes, std::string& error, bool& ok) {
  // Asset JSON is copied (scenes copy their roots, clones their data): deep text is refused unparsed.
  if (JsonNestsDeeperThan(bytes, kAssetJsonDepthLimit)) {
    ok = false;
    error = JsonTooDeepMessage(kAssetJsonDepthLimit);
    return {};
  }
  try {
    ok = true;
    return json::parse(bytes);
  } catch (const std::exception& e) {
    ok = false;
    error = std::string("not JSON: ") + e.what();
    return {};
  }
}

uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>((static_cast<uint8_t>(b[at]) << 8) | static_cast<uint8_t>(b[at + 1]));
}
uint32_t U32(const std::string& b, size_t at) { return (static_cast<uint32_t>(U16(b, at)) << 16) | U16(b, at + 2); }

}  // namespace

std::string FontFamilyName(const std::string& b) {
  if (b.size() < 12) return {};
  uint16_t tables = U16(b, 4);
  for (size_t i = 0; i < tables; ++i) {
    size_t rec = 12 + i * 16;
    if (rec + 16 > b.size()) return {};
    if (b.compare(rec, 4, "name") != 0) continue;
    size_t off = U32(b, rec + 8);
    if (off + 6 > b.size()) return {};
    uint16_t count = U16(b, off + 2);
    size_t strings = off + U16(b, off + 4);
    std::string fallback;
    for (size_t n = 0; n < count; ++n) {
      size_t r = off + 6 + n * 12;
      if (r + 12 > b.size()) break;
      uint16_t platform = U16(b, r), nameId = U16(b, r + 6), len = U16(b, r + 8), at = U16(b, r + 10);
      if (nameId != 1 || strings + at + len > b.size()) continue;
      std::string raw = b.substr(strings + at, len);
      if (platform == 3 || platform == 0) {  // UTF-16BE; family names are plain text, keep ASCII
        std::string out;
        for (size_t k = 0; k + 1 < raw.size(); k += 2)
          if (raw[k] == 0 && raw[k + 1] != 0) out.push_back(raw[k + 1]);
        if (!out.empty()) return out;
      } else if (fallback.empty()) {
        fallback = raw;
      }
    }
    return fallback;
  }
  return {};
}

Asset* DecodeAsset(AssetType type, const EntryBytes& entry, const std::string& path, const AssetLookup& load,
                   std::string& error) {
  Asset* asset = nullptr;
  bool ok = true;
  const std::string_view bytes = entry.bytes;
  if (const AssetTypeRegistration* r = RegisteredAssetType(type)) {
    asset = r->decode(entry, path, load, error);
    if (!asset) return nullptr;
    asset->SetPath(path);
    if (asset->name().empty()) asset->SetName(Stem(path));
    return asset;
  }
  switch (type) {
    case AssetType::Text:
      asset = entry.owner ? new TextAsset(entry.owner, bytes) : new TextAsset(std::string(bytes));
      break;
    case AssetType::Texture:
      asset = Texture::DecodePng(bytes, error);
      break;
    case AssetType::AudioClip:
      asset = AudioClip::Decode(std::string(bytes), error);
      break;
    case AssetType::Font: {
      std::string copy(bytes);
      std::string family = FontFamilyName(copy);
      if (copy.size() < 12) {
        error = "not a font file";
        return nullptr;
      }
      asset = new Font(std::move(copy), family.empty() ? Stem(path) : family);
      break;
    }
    default: {
      json j = ParseJson(bytes, error, ok);
      if (!ok) return nullptr;
      switch (type) {
        case AssetType::Data:
          asset = new DataAsset(std::move(j));
          break;
        case AssetType::Template:
          if (!j.is_object()) {
            error = "an object template is a JSON object";
            return nullptr;
          }
          asset = new TemplateAsset(std::move(j));
          break;
        case AssetType::Sprite:
          asset = DecodeSprite(j, load, error);
          break;
        case AssetType::SpriteAtlas:
          asset = DecodeAtlas(j, load, error);
          break;
        case AssetType::Material:
          asset = DecodeMaterial(j, load, error);
          break;
        case AssetType::Scene:
          asset = DecodeScene(j, path, load, error);
          break;
        default:
          error = "unknown asset type " + std::to_string(static_cast<uint32_t>(type));
          return nullptr;
      }
    }
  }
  if (!asset) return nullptr;
  asset->SetPath(path);
  if (asset->name().empty()) asset->SetName(Stem(path));
  return asset;
}

}  // namespace engine
