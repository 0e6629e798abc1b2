#pragma once
// The runtime settings record (aa/settings.json, docs/catalog-format.md): the catalogs to load at
// initialisation and the runtime properties that fill "{Name}" placeholders.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/location.h"

namespace engine {

struct RuntimeSettings {
  // Catalog locations in order: the first names the remote catalog's ".hash", the others local ones.
  std::vector<LocationPtr> catalogLocations;
  std::map<std::string, std::string> properties;
  std::string buildTarget;
  std::string version;

  // Throws std::runtime_error for a record that is not JSON or lacks its catalog list.
  static std::shared_ptr<RuntimeSettings> Parse(const std::string& text);
  nlohmann::json ToJson() const;
};

}  // namespace engine
