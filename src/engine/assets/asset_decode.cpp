/*
 * Runs the registered decoder for an entry and supplies the JSON helpers that decoders share.
 * Failures come back as null, nothing or false instead of exceptions from the parser, with a
 * reason where the function takes `error`.
 */
#include "engine/assets/asset_decode.h"

#include <cmath>
#include <limits>

#include "engine/assets/asset_types.h"
#include "engine/core/json_depth.h"

namespace engine {

namespace decode {

std::optional<nlohmann::json> Json(std::string_view bytes, std::string& error) {
  // Asset JSON is copied (scenes copy their roots, clones their data): deep text is refused unparsed.
  if (JsonNestsDeeperThan(bytes, kAssetJsonDepthLimit)) {
    error = JsonTooDeepMessage(kAssetJsonDepthLimit);
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(bytes);
  } catch (const std::exception& e) {
    error = std::string("not JSON: ") + e.what();
    return std::nullopt;
  }
}

// `out` is written only on success. The range test is done in double, before narrowing: 1e39 is
// refused, while 0.1 is accepted and rounded.
bool Float(const nlohmann::json& j, float& out) {
  // A larger number would convert to nonsense.
  if (!j.is_number()) return false;
  double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(v);
  return true;
}

float Number(const nlohmann::json& j, const char* key, float fallback) {
  auto it = j.find(key);
  float v = fallback;
  return it != j.end() && Float(*it, v) ? v : fallback;
}

// Elements are written as they pass, so [1, "x", 3] leaves out[0] changed and returns false; use
// `out` only after true.
bool Floats(const nlohmann::json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!Float(j[i], out[i])) return false;
  return true;
}

// The slash is cut first, so a dot in a folder name does not count: "a.b/c" gives "c", and
// "x/a.b.png" gives "a.b".
std::string Stem(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace decode

std::unique_ptr<Asset> DecodeAsset(AssetType type, const EntryBytes& entry, const std::string& path,
                                   const AssetLookup& load, std::string& error) {
  const AssetTypeInfo* info = asset_types::ByNumber(type);
  if (!info) {
    error = "unknown asset type " + std::to_string(static_cast<uint32_t>(type));
    return nullptr;
  }
  std::unique_ptr<Asset> asset = info->decode(AssetSource{entry, path, load}, error);
  if (!asset) return nullptr;
  if (asset->type() != type) {
    // A registration whose decoder makes another type would break every type check after it.
    error = "the " + info->name + " decoder made a " + std::string(AssetTypeName(asset->type()));
    return nullptr;
  }
  // Set after decoding, so the path given here replaces one the decoder set, while a name it chose
  // is kept.
  asset->SetPath(path);
  if (asset->name().empty()) asset->SetName(decode::Stem(path));
  return asset;
}

}  // namespace engine
