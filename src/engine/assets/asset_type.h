#pragma once
// The stored numbers of the built-in asset types, and the result types a catalog load can ask for.
// What each asset type is (name, endings, decoder, ...) is its registration (engine/assets/asset_types.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Stored as a 32-bit number in a bundle's table of contents; never renumber. A type registered later
// picks its own number (AssetType{11}); these name the built-in ones.
enum class AssetType : uint32_t {
  Text = 1,         // TextAsset: text and bytes
  Texture = 2,      // Texture: PNG decoded to RGBA
  Sprite = 3,       // Sprite: a rectangle of a texture
  SpriteAtlas = 4,  // SpriteAtlas: sprites by name over one texture
  Material = 5,     // Material: shader name, properties, keywords
  AudioClip = 6,    // AudioClip: an audio file with its length, channels and frequency
  Template = 7,     // TemplateAsset: an object template
  Data = 8,         // DataAsset: JSON
  Font = 9,         // Font: the font file and its family
  Scene = 10,       // SceneAsset: a named set of root templates
  // Registered beside their code (asset_types.h):
  SkeletonData = 11,   // SkeletonDataAsset: a skeleton file and the reader kept with it
  SkeletonAtlas = 12,  // SkeletonAtlasAsset: a skeleton's texture atlas
  SkinPackage = 13,    // SkeletonJsonDataSplit: skins and deform keys a character takes later
};

// What a load asks for. Asset types share their numbers (1 to 99) with AssetType; the others are
// results of providers that make no asset.
enum class ResultType : uint32_t {
  Any = 0,  // any engine object
  Text = 1,
  Texture = 2,
  Sprite = 3,
  SpriteAtlas = 4,
  Material = 5,
  AudioClip = 6,
  Template = 7,
  Data = 8,
  Font = 9,
  Scene = 10,
  SkeletonData = 11,
  SkeletonAtlas = 12,
  SkinPackage = 13,
  Bundle = 100,           // a BundleResource
  String = 101,           // plain text (std::string)
  Json = 102,             // nlohmann::json
  RuntimeSettings = 103,  // std::shared_ptr<RuntimeSettings>
  LocationMap = 104,      // std::shared_ptr<LocationMap>
  SceneInstance = 105,    // std::shared_ptr<SceneInstance>
};

constexpr ResultType AsResult(AssetType type) { return static_cast<ResultType>(type); }

// "Text", "Texture", ...: the names catalogs and docs use (asset types by their registration).
std::string_view AssetTypeName(AssetType type);
std::optional<AssetType> AssetTypeFromName(std::string_view name);
std::string_view ResultTypeName(ResultType type);
std::optional<ResultType> ResultTypeFromName(std::string_view name);

// True when an asset of `stored` kind can answer a load asking for `wanted` (Any takes all; otherwise
// its own type and what its registration also answers: a texture also answers a sprite load).
bool Answers(AssetType stored, ResultType wanted);

}  // namespace engine
