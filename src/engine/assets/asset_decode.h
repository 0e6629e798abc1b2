#pragma once
// Turns the bytes of a bundle entry into its asset (the source forms of docs/content-source.md).
// Assets that refer to others (a sprite's texture, a material's textures, a scene's templates) name
// them by path in the same bundle; `load` fetches them.
#include <functional>
#include <memory>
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

using AssetLookup = std::function<Asset*(const std::string& path, ResultType type, std::string& error)>;

// Null and the reason in `error` when the bytes are not a valid asset of that type.
Asset* DecodeAsset(AssetType type, const EntryBytes& entry, const std::string& path, const AssetLookup& load,
                   std::string& error);

// The family name from a TrueType/OpenType name table; empty when there is none.
std::string FontFamilyName(const std::string& fontBytes);

}  // namespace engine
