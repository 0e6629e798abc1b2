#pragma once
// The JSON form of one location, shared by catalogs and the runtime settings record.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/location.h"

namespace engine {

struct LocationRecord {
  std::vector<std::string> keys;
  LocationPtr location;
  std::vector<std::string> dependencyKeys;
};

// Throws std::runtime_error naming the field that is wrong.
LocationRecord ParseLocation(const nlohmann::json& j, size_t index);
nlohmann::json LocationToJson(const std::vector<std::string>& keys, const Location& location);

// A location whose dependencies are filled in after every record of a catalog is read.
class CatalogLocation : public Location {
 public:
  using Location::Location;
  void SetDependencies(std::vector<LocationPtr> deps) { dependencies_ = std::move(deps); }
};

}  // namespace engine
