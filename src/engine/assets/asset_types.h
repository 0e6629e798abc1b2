#pragma once
// The asset types: each is registered once, beside its own code (texture.cpp registers Texture, Sprite
// and SpriteAtlas), with everything the rest of the system asks of it — its stored number and name, its
// file endings, its decoder, its C++ class, its script class and the provider its catalog entries name.
// The bundle, the decoder, the catalog's type names and the packer only ask this table.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_decode.h"
#include "engine/assets/provider.h"

namespace engine {

// What a decoder is given: an entry's bytes, its path, and how to fetch the assets it names.
struct AssetSource {
  EntryBytes entry;
  const std::string& path;
  const AssetLookup& load;
};

// The asset those bytes make, or null and the reason in `error`.
using AssetDecoder = std::unique_ptr<Asset> (*)(const AssetSource& source, std::string& error);

struct AssetTypeInfo {
  // Stored in bundles' tables of contents: 1 to 99, never renumbered (0 is "any", 100 and up are
  // results that are not assets). The built-in types have their AssetType names; a new one may pick
  // `AssetType{11}` in its registration.
  AssetType number{};
  std::string name{};                // "Texture": catalogs, error lines and scripts use it
  std::vector<std::string> endings{};  // source file endings without the dot ("png"): the packer's choice
  AssetDecoder decode = nullptr;
  std::type_index cppType = typeid(void);  // the class decode makes (engine::ResultTypeOf<T> asks for it)
  std::string scriptClass{};               // its class for scripts ("Engine.Texture")
  std::string provider = providers::kBundledAsset;  // named by the packer's catalog entries

  // A load asking for another result this type can also answer, and how the bundle makes that result
  // from the loaded asset (once per entry; the bundle owns it): a texture also answers a sprite load.
  struct Answer {
    ResultType wanted;
    std::unique_ptr<Asset> (*make)(Asset& stored);
  };
  std::vector<Answer> alsoAnswers{};

  // The sub-assets of `subAssetType` a load "with sub-assets" gives instead of the asset (an atlas's
  // sprites); owned by the asset.
  ResultType subAssetType = ResultType::Any;
  std::vector<Asset*> (*subAssets)(Asset& asset) = nullptr;
};

namespace asset_types {

// Adds a type. A number, name, ending or C++ class that is taken, a number outside 1 to 99 or a missing
// name or decoder is a programming error: std::logic_error saying which, and nothing is added.
const AssetTypeInfo& Register(AssetTypeInfo info);

// Null when nothing is registered so.
const AssetTypeInfo* ByNumber(AssetType number);
const AssetTypeInfo* ByName(std::string_view name);
const AssetTypeInfo* ByEnding(std::string_view ending);  // without the dot
const AssetTypeInfo* ByCppType(std::type_index type);
// Every registered type, by number.
std::vector<const AssetTypeInfo*> All();

// The ending of a path's last name ("png" for "Assets/a.b/icon.png"), empty when it has none.
std::string_view EndingOf(std::string_view path);

}  // namespace asset_types

// A registration at start-up, in the type's own file:
//   const AssetTypeRegistration kTexture{{.number = AssetType::Texture, .name = "Texture", ...}};
// A refused registration stops the program with its message.
struct AssetTypeRegistration {
  explicit AssetTypeRegistration(AssetTypeInfo info);
};

// The result type a load of C++ class T asks for (Any for a class that is not a registered asset type).
// Looked up once per T, on first use (after start-up's registrations), then cached.
template <typename T>
ResultType ResultTypeOf() {
  static const ResultType cached = [] {
    const AssetTypeInfo* info = asset_types::ByCppType(typeid(T));
    return info ? static_cast<ResultType>(info->number) : ResultType::Any;
  }();
  return cached;
}

}  // namespace engine
