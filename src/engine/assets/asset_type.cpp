#include "engine/assets/asset_type.h"

#include <array>

#include "engine/assets/asset_type_registry.h"
#include <utility>

namespace engine {
namespace {

constexpr std::array<std::pair<ResultType, std::string_view>, 17> kNames{{
    {ResultType::Any, "Object"},
    {ResultType::Text, "Text"},
    {ResultType::Texture, "Texture"},
    {ResultType::Sprite, "Sprite"},
    {ResultType::SpriteAtlas, "SpriteAtlas"},
    {ResultType::Material, "Material"},
    {ResultType::AudioClip, "AudioClip"},
    {ResultType::Template, "Template"},
    {ResultType::Data, "Data"},
    {ResultType::Font, "Font"},
    {ResultType::Scene, "Scene"},
    {ResultType::Bundle, "Bundle"},
    {ResultType::String, "String"},
    {ResultType::Json, "Json"},
    {ResultType::RuntimeSettings, "RuntimeSettings"},
    {ResultType::LocationMap, "LocationMap"},
    {ResultType::SceneInstance, "SceneInstance"},
}};

bool IsAssetKind(ResultType t) {
  auto v = static_cast<uint32_t>(t);
  return (v >= 1 && v <= 10) || RegisteredAssetType(static_cast<AssetType>(v));
}

}  // namespace

std::string_view ResultTypeName(ResultType type) {
  for (auto& [t, n] : kNames)
    if (t == type) return n;
  if (auto* r = RegisteredAssetType(static_cast<AssetType>(type))) return r->name;
  return "Object";
}

std::optional<ResultType> ResultTypeFromName(std::string_view name) {
  for (auto& [t, n] : kNames)
    if (n == name) return t;
  if (auto* r = RegisteredAssetTypeNamed(name)) return static_cast<ResultType>(r->type);
  return std::nullopt;
}

std::string_view AssetTypeName(AssetType type) { return ResultTypeName(static_cast<ResultType>(type)); }

std::optional<AssetType> AssetTypeFromName(std::string_view name) {
  auto t = ResultTypeFromName(name);
  if (!t || !IsAssetKind(*t)) return std::nullopt;
  return static_cast<AssetType>(*t);
}

bool Answers(AssetType stored, ResultType wanted) {
  if (wanted == ResultType::Any) return true;
  if (static_cast<ResultType>(stored) == wanted) return true;
  return stored == AssetType::Texture && wanted == ResultType::Sprite;
}

}  // namespace engine
