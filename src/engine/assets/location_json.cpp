/*
 * Converts one location between its JSON record and a Location object. ParseLocation checks every
 * field it reads through Text, Whole or its own type tests, and returns the location beside its
 * keys and dependency keys. Dependencies stay plain strings at this stage, because they may name
 * records that have not been read yet. LocationToJson goes the other way and writes each
 * dependency as its primary key. Parse errors carry the record's index, so a bad entry can be
 * found in a long list.
 */
#include "engine/assets/location_json.h"

#include <stdexcept>

namespace engine {

using nlohmann::json;

namespace {
// An explicit null counts as absent, so it fails only when the field is required. A required field
// may still be empty text, as only presence and type are tested.
std::string Text(const json& j, const char* key, size_t index, bool required) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) {
    if (required) throw std::runtime_error("location " + std::to_string(index) + " has no \"" + key + "\"");
    return {};
  }
  if (!it->is_string()) throw std::runtime_error("location " + std::to_string(index) + ": \"" + key + "\" is not text");
  return it->get<std::string>();
}
// A whole number in 0..max; anything else (a fraction, a negative or huge number, text) is an error
// rather than a silent, undefined conversion.
uint64_t Whole(const json& obj, const char* key, uint64_t max, uint64_t fallback, size_t index) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  // The parser stores non-negative integers as unsigned, so file input normally matches here. A
  // crc of 4294967296 is over its maximum, fails this test and the next one, and throws.
  if (it->is_number_unsigned() && it->get<uint64_t>() <= max) return it->get<uint64_t>();
  // Covers values stored as signed, such as a json built from a C++ int. The sign is tested before
  // the cast, because -1 would otherwise become a huge unsigned number.
  if (it->is_number_integer() && it->get<int64_t>() >= 0 && static_cast<uint64_t>(it->get<int64_t>()) <= max)
    return static_cast<uint64_t>(it->get<int64_t>());
  throw std::runtime_error("location " + std::to_string(index) + ": bundle data \"" + key + "\" must be a whole number from 0 to " +
                           std::to_string(max));
}

}  // namespace

LocationRecord ParseLocation(const json& j, size_t index) {
  if (!j.is_object()) throw std::runtime_error("location " + std::to_string(index) + " is not an object");
  LocationRecord r;
  if (auto it = j.find("keys"); it != j.end()) {
    if (!it->is_array()) throw std::runtime_error("location " + std::to_string(index) + ": \"keys\" is not a list");
    for (auto& k : *it) {
      if (!k.is_string()) throw std::runtime_error("location " + std::to_string(index) + ": keys are texts");
      r.keys.push_back(k.get<std::string>());
    }
  }
  std::string id = Text(j, "id", index, true);
  std::string provider = Text(j, "provider", index, true);
  std::string primaryKey = Text(j, "primaryKey", index, false);
  // With keys ["a", "b"] and no primaryKey, the primary key is "a"; with no keys either, it is the
  // id. The next line then gives a keyless record its primary key as a key, so that `keys` is
  // never empty on return.
  if (primaryKey.empty()) primaryKey = r.keys.empty() ? id : r.keys.front();
  if (r.keys.empty()) r.keys.push_back(primaryKey);
  ResultType type = ResultType::Any;
  if (std::string t = Text(j, "type", index, false); !t.empty()) {
    auto parsed = ResultTypeFromName(t);
    if (!parsed) throw std::runtime_error("location " + std::to_string(index) + " has unknown type \"" + t + "\"");
    type = *parsed;
  }
  if (auto it = j.find("dependencies"); it != j.end()) {
    if (!it->is_array()) throw std::runtime_error("location " + std::to_string(index) + ": \"dependencies\" is not a list");
    for (auto& d : *it) {
      if (!d.is_string()) throw std::runtime_error("location " + std::to_string(index) + ": dependencies are keys");
      r.dependencyKeys.push_back(d.get<std::string>());
    }
  }
  std::shared_ptr<BundleRequestOptions> data;
  if (auto it = j.find("data"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) throw std::runtime_error("location " + std::to_string(index) + ": \"data\" is not an object");
    data = std::make_shared<BundleRequestOptions>();
    // value() throws a json exception when a field has the wrong type, and the catch adds the
    // index to it. Whole throws std::runtime_error, which is not a json exception, so its message
    // passes through unchanged.
    try {
      data->hash = it->value("hash", std::string());
      data->crc = static_cast<uint32_t>(Whole(*it, "crc", 0xffffffffu, 0, index));
      data->bundleName = it->value("bundleName", std::string());
      data->bundleSize = Whole(*it, "bundleSize", UINT64_MAX, 0, index);
      data->useCrcForCachedBundle = it->value("useCrcForCachedBundle", true);
      data->timeout = static_cast<int>(Whole(*it, "timeout", 86400, 0, index));
      data->retryCount = static_cast<int>(Whole(*it, "retryCount", 100, 0, index));
    } catch (const json::exception& e) {
      throw std::runtime_error("location " + std::to_string(index) + ": bad bundle data: " + e.what());
    }
  }
  // Made as a CatalogLocation with no dependencies, since LocationMap::FromCatalogJson casts to
  // that type to fill them in.
  r.location = std::make_shared<CatalogLocation>(primaryKey, id, provider, type, std::vector<LocationPtr>{}, data);
  return r;
}

json LocationToJson(const std::vector<std::string>& keys, const Location& l) {
  json j = json::object();
  j["keys"] = keys;
  j["primaryKey"] = l.primaryKey();
  j["id"] = l.internalId();
  j["provider"] = l.providerId();
  j["type"] = std::string(ResultTypeName(l.resultType()));
  if (l.hasDependencies()) {
    json deps = json::array();
    for (auto& d : l.dependencies()) deps.push_back(d->primaryKey());
    j["dependencies"] = deps;
  }
  if (auto d = l.data()) {
    j["data"] = {{"hash", d->hash}, {"crc", d->crc}, {"bundleName", d->bundleName}, {"bundleSize", d->bundleSize}};
    // The three optional fields are written only when they differ from the defaults ParseLocation
    // uses (true, 0 and 0), so leaving them out reads back as the same values.
    if (!d->useCrcForCachedBundle) j["data"]["useCrcForCachedBundle"] = false;
    if (d->timeout) j["data"]["timeout"] = d->timeout;
    if (d->retryCount) j["data"]["retryCount"] = d->retryCount;
  }
  return j;
}

}  // namespace engine
