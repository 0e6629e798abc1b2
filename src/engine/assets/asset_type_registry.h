#pragma once
// Asset types that live beside their own code: a folder registers its kind (number, name, file endings
// and decoder) once, and the loader and the packer find it here.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_decode.h"

namespace engine {

struct AssetTypeRegistration {
  AssetType type;
  const char* name;                  // as catalogs and docs write it
  std::vector<std::string> endings;  // file endings in a content tree, without the dot
  Asset* (*decode)(const EntryBytes& entry, const std::string& path, const AssetLookup& load, std::string& error);
};

struct RegisterAssetType {
  explicit RegisterAssetType(AssetTypeRegistration registration);
};

const AssetTypeRegistration* RegisteredAssetType(AssetType type);
const AssetTypeRegistration* RegisteredAssetTypeNamed(std::string_view name);
const AssetTypeRegistration* RegisteredAssetTypeForEnding(std::string_view ending);

}  // namespace engine
