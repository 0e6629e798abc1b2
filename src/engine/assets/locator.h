#pragma once
// Locators answer "where is this key?". A location map is the locator a content catalog becomes:
// key -> locations, in the catalog's order.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/flat_hash_index.h"
#include "engine/assets/location.h"
#include "engine/core/text_hash.h"

namespace engine {

// A catalog's text is refused above this size (its parsed form takes many times as much).
inline constexpr size_t kCatalogSizeLimit = size_t{32} << 20;
// Dependency levels below a location: the loader follows no more, and a catalog with more is refused.
inline constexpr int kDependencyDepthLimit = 32;

class Locator {
 public:
  virtual ~Locator() = default;
  virtual const std::string& locatorId() const = 0;
  // Appends the locations of `key` that can answer `type`; true when any was found.
  virtual bool Locate(const std::string& key, ResultType type, std::vector<LocationPtr>& out) const = 0;
  // The first of them, or null.
  virtual LocationPtr LocateFirst(const std::string& key, ResultType type) const;
};

class LocationMap : public Locator {
 public:
  explicit LocationMap(std::string locatorId = {}) : locatorId_(std::move(locatorId)) {}

  const std::string& locatorId() const override { return locatorId_; }
  bool Locate(const std::string& key, ResultType type, std::vector<LocationPtr>& out) const override;
  LocationPtr LocateFirst(const std::string& key, ResultType type) const override;

  void Add(const std::string& key, LocationPtr location);
  // Keys in the catalog's order, each with its locations.
  const std::vector<std::pair<std::string, std::vector<LocationPtr>>>& locations() const { return entries_; }
  const std::vector<LocationPtr>* Find(const std::string& key) const;
  size_t size() const { return entries_.size(); }

  // A content catalog (docs/catalog-format.md). Throws std::runtime_error naming what is wrong: too
  // large, not JSON, a missing field, an unknown type, a dependency that names no location, a cycle or
  // a dependency chain deeper than kDependencyDepthLimit.
  static std::shared_ptr<LocationMap> FromCatalogJson(const std::string& text, std::string locatorId = {});
  static std::shared_ptr<LocationMap> FromCatalogJson(const nlohmann::json& catalog, std::string locatorId = {});

 private:
  std::string locatorId_;
  // The entry of a key: its number in entries_, found by the key's hash.
  static uint64_t HashOf(const std::string& key) { return TextHash::Of(key); }
  const size_t* FindEntry(const std::string& key, uint64_t hash) const;
  std::vector<std::pair<std::string, std::vector<LocationPtr>>> entries_;
  FlatHashIndex<size_t> index_;
};

// The JSON form of a catalog's locations, as `hearth pack` writes them.
nlohmann::json CatalogJson(const std::string& locatorId, const std::vector<std::pair<std::vector<std::string>, LocationPtr>>& locations);

}  // namespace engine
