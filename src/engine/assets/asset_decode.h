#pragma once
// Turns the bytes of a bundle entry into its asset, by the decoder its type registered (the source
// forms of docs/content-source.md). Assets that refer to others (a sprite's texture, a material's
// textures, a scene's templates) name them by path in the same bundle; `load` fetches them.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"

namespace engine {

// An entry's bytes and what keeps them alive (null: they live only through the call, and an asset
// that keeps them takes a copy).
struct EntryBytes {
  std::string_view bytes;
  std::shared_ptr<const void> owner;
};

// An asset of the same bundle, owned by it; null and the reason in `error`.
using AssetLookup = std::function<Asset*(const std::string& path, ResultType type, std::string& error)>;

// Null and the reason in `error` when the bytes are not a valid asset of that type (or no type has that
// number). The asset has its path, and the path's file name when its decoder gave it no name.
std::unique_ptr<Asset> DecodeAsset(AssetType type, const EntryBytes& entry, const std::string& path,
                                   const AssetLookup& load, std::string& error);

// What decoders of JSON source forms share.
namespace decode {
// The bytes as JSON, or nothing and why; text nested deeper than assets may be is refused unparsed.
std::optional<nlohmann::json> Json(std::string_view bytes, std::string& error);
// A number a float can hold.
bool Float(const nlohmann::json& j, float& out);
// `j[key]` as a float, or `fallback` when it is missing or not such a number.
float Number(const nlohmann::json& j, const char* key, float fallback);
// [a, b, ...] of exactly n such numbers.
bool Floats(const nlohmann::json& j, size_t n, float* out);
// The file name of a path without its ending ("icon" for "Assets/Res/icon.png").
std::string Stem(const std::string& path);
}  // namespace decode

}  // namespace engine
