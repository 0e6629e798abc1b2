/*
 * Reads the runtime settings record from text and writes it back as JSON. Catalog locations go
 * through the same ParseLocation and LocationToJson as catalog entries, so both share one set of
 * field checks.
 */
#include "engine/assets/runtime_settings.h"

#include <stdexcept>

#include "engine/assets/location_json.h"

namespace engine {

using nlohmann::json;

std::shared_ptr<RuntimeSettings> RuntimeSettings::Parse(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("the runtime settings are not JSON: ") + e.what());
  }
  if (!j.is_object() || !j.contains("catalogLocations") || !j["catalogLocations"].is_array())
    throw std::runtime_error("the runtime settings have no \"catalogLocations\" list");
  auto s = std::make_shared<RuntimeSettings>();
  size_t i = 0;
  // Only the location is kept; its extra keys and dependency keys are dropped. ToJson therefore
  // writes the primary key as the single key.
  for (auto& l : j["catalogLocations"]) s->catalogLocations.push_back(ParseLocation(l, i++).location);
  if (auto it = j.find("properties"); it != j.end()) {
    if (!it->is_object()) throw std::runtime_error("the runtime settings' \"properties\" is not an object");
    for (auto& [k, v] : it->items()) {
      if (!v.is_string()) throw std::runtime_error("runtime property " + k + " is not text");
      s->properties[k] = v.get<std::string>();
    }
  }
  // Each pair ties a JSON name to the string it fills. A missing or null entry leaves that string
  // empty.
  for (auto [key, out] : {std::pair{"buildTarget", &s->buildTarget}, {"contentVersion", &s->version}}) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) throw std::runtime_error(std::string("the runtime settings' \"") + key + "\" is not text");
    *out = it->get<std::string>();
  }
  return s;
}

json RuntimeSettings::ToJson() const {
  json locs = json::array();
  for (auto& l : catalogLocations) locs.push_back(LocationToJson({l->primaryKey()}, *l));
  // The `version` member is written as "contentVersion"; the JSON "version" is a fixed 1.
  return json{{"format", "hearth-runtime-settings"}, {"version", 1},        {"buildTarget", buildTarget},
              {"contentVersion", version},           {"catalogLocations", locs}, {"properties", properties}};
}

}  // namespace engine
