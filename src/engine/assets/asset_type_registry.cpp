/*
 * Keeps one program-wide list of asset type registrations and answers searches by type, name or
 * file ending with the first match in registration order, or null.
 */
#include "engine/assets/asset_type_registry.h"

#include <deque>

namespace engine {
namespace {

// A deque's push_back leaves existing elements in place, so pointers the lookups gave out survive
// later registrations.
std::deque<AssetTypeRegistration>& Registered() {
  static std::deque<AssetTypeRegistration> list;  // filled by static registrations before main
  return list;
}

}  // namespace

RegisterAssetType::RegisterAssetType(AssetTypeRegistration r) { Registered().push_back(std::move(r)); }

const AssetTypeRegistration* RegisteredAssetType(AssetType type) {
  for (auto& r : Registered())
    if (r.type == type) return &r;
  return nullptr;
}

const AssetTypeRegistration* RegisteredAssetTypeNamed(std::string_view name) {
  for (auto& r : Registered())
    if (name == r.name) return &r;
  return nullptr;
}

const AssetTypeRegistration* RegisteredAssetTypeForEnding(std::string_view ending) {
  for (auto& r : Registered())
    for (auto& e : r.endings)
      if (e == ending) return &r;
  return nullptr;
}

}  // namespace engine
