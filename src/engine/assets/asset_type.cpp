/*
 * Translates between type numbers and names, and decides which loads a stored asset can satisfy.
 * Registrations are consulted first, and the fixed table covers results that are not assets.
 */
#include "engine/assets/asset_type.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/assets/asset_types.h"

namespace engine {
namespace {

// The results that are not assets; asset types are named by their registrations.
constexpr std::array<std::pair<ResultType, std::string_view>, 7> kOtherResults{{
    {ResultType::Any, "Object"},
    {ResultType::Bundle, "Bundle"},
    {ResultType::String, "String"},
    {ResultType::Json, "Json"},
    {ResultType::RuntimeSettings, "RuntimeSettings"},
    {ResultType::LocationMap, "LocationMap"},
    {ResultType::SceneInstance, "SceneInstance"},
}};

}  // namespace

// The cast only reuses the number for the lookup: 102 with no asset type registered falls through
// to the table and gives "Json". Unknown numbers give "Object", the same name as Any, so that name
// does not prove the number was known.
std::string_view ResultTypeName(ResultType type) {
  if (const AssetTypeInfo* info = asset_types::ByNumber(static_cast<AssetType>(type))) return info->name;
  for (auto& [t, n] : kOtherResults)
    if (t == type) return n;
  return "Object";
}

std::optional<ResultType> ResultTypeFromName(std::string_view name) {
  if (const AssetTypeInfo* info = asset_types::ByName(name)) return AsResult(info->number);
  for (auto& [t, n] : kOtherResults)
    if (n == name) return t;
  return std::nullopt;
}

std::string_view AssetTypeName(AssetType type) { return ResultTypeName(AsResult(type)); }

std::optional<AssetType> AssetTypeFromName(std::string_view name) {
  if (const AssetTypeInfo* info = asset_types::ByName(name)) return info->number;
  return std::nullopt;
}

// An exact match needs no registration. `alsoAnswers` works one way: a type listing another result
// does not make that other type answer for it.
bool Answers(AssetType stored, ResultType wanted) {
  if (wanted == ResultType::Any || AsResult(stored) == wanted) return true;
  const AssetTypeInfo* info = asset_types::ByNumber(stored);
  return info && std::any_of(info->alsoAnswers.begin(), info->alsoAnswers.end(),
                             [wanted](const AssetTypeInfo::Answer& a) { return a.wanted == wanted; });
}

}  // namespace engine
