/*
 * Finds locations by key and builds a LocationMap from a content catalog. Lookups hash the key,
 * get an entry number from index_, and filter that entry's locations by type with Answers.
 * Building takes several passes: read all records, refuse dependency cycles, then link
 * dependencies and add the keys. The order matters, because a dependency may name a later record
 * and no links may be made before the cycle check has passed.
 */
#include "engine/assets/locator.h"

#include <functional>
#include <stdexcept>

#include "engine/assets/location_json.h"

namespace engine {

using nlohmann::json;

namespace {
// The test is one-way: a Sprite request accepts a Texture location, but a Texture request does not
// accept a Sprite one. Any on either side matches everything.
bool Answers(const Location& l, ResultType type) {
  ResultType have = l.resultType();
  return type == ResultType::Any || have == ResultType::Any || have == type ||
         (type == ResultType::Sprite && have == ResultType::Texture) ||
         (type == ResultType::String && have == ResultType::Text);
}
}  // namespace

LocationPtr Locator::LocateFirst(const std::string& key, ResultType type) const {
  std::vector<LocationPtr> out;
  return Locate(key, type, out) ? out.front() : nullptr;
}

const size_t* LocationMap::FindEntry(const std::string& key, uint64_t hash) const {
  // The key text is compared as well as the hash, so two keys with the same hash keep separate
  // entries.
  return index_.Find(hash, [&](size_t entry) { return entries_[entry].first == key; });
}

bool LocationMap::Locate(const std::string& key, ResultType type, std::vector<LocationPtr>& out) const {
  const size_t* entry = FindEntry(key, HashOf(key));
  if (!entry) return false;
  bool found = false;
  for (auto& l : entries_[*entry].second) {
    if (Answers(*l, type)) {
      out.push_back(l);
      found = true;
    }
  }
  return found;
}

// Overrides the base version to stop at the first match without filling a temporary list.
LocationPtr LocationMap::LocateFirst(const std::string& key, ResultType type) const {
  const size_t* entry = FindEntry(key, HashOf(key));
  if (!entry) return nullptr;
  for (auto& l : entries_[*entry].second)
    if (Answers(*l, type)) return l;
  return nullptr;
}

void LocationMap::Add(const std::string& key, LocationPtr location) {
  const uint64_t hash = HashOf(key);
  size_t entry = 0;
  if (const size_t* known = FindEntry(key, hash)) {
    entry = *known;
  } else {
    // The number is taken before the push, so the third distinct key gets entry 2. index_ stores
    // these positions, so removing or reordering entries_ would make it point at the wrong keys.
    entry = entries_.size();
    entries_.push_back({key, {}});
    index_.Insert(hash, entry);
  }
  entries_[entry].second.push_back(std::move(location));
}

// The pointer leads into entries_ and may dangle after an Add of a new key, which can reallocate
// that vector.
const std::vector<LocationPtr>* LocationMap::Find(const std::string& key) const {
  const size_t* entry = FindEntry(key, HashOf(key));
  return entry ? &entries_[*entry].second : nullptr;
}

std::shared_ptr<LocationMap> LocationMap::FromCatalogJson(const std::string& text, std::string locatorId) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("the catalog is not JSON: ") + e.what());
  }
  return FromCatalogJson(j, std::move(locatorId));
}

std::shared_ptr<LocationMap> LocationMap::FromCatalogJson(const json& j, std::string locatorId) {
  if (!j.is_object() || !j.contains("locations") || !j["locations"].is_array())
    throw std::runtime_error("the catalog has no \"locations\" list");
  // An id passed by the caller wins over the one in the catalog.
  if (locatorId.empty() && j.contains("locatorId") && j["locatorId"].is_string())
    locatorId = j["locatorId"].get<std::string>();
  auto map = std::make_shared<LocationMap>(std::move(locatorId));
  std::vector<LocationRecord> records;
  std::map<std::string, LocationPtr> byKey;
  size_t index = 0;
  for (auto& l : j["locations"]) {
    records.push_back(ParseLocation(l, index++));
    // emplace keeps the first location seen for a key, so a dependency on a key shared by several
    // records resolves to the earliest one.
    for (auto& k : records.back().keys) byKey.emplace(k, records.back().location);
    // A primary key need not be among the record's keys. Dependencies can name it anyway, but only
    // the listed keys are added to the map.
    byKey.emplace(records.back().location->primaryKey(), records.back().location);
  }
  // Dependencies must not come back to a location: a cycle would never load (and never be freed).
  // Locations are told apart by identity, as two records may share a primary key.
  std::map<const Location*, const std::vector<std::string>*> depKeys;
  // These pointers into `records` hold because the vector no longer grows.
  for (auto& r : records) depKeys[r.location.get()] = &r.dependencyKeys;
  std::map<const Location*, int> state;  // 1 visiting, 2 done
  // Depth-first walk. With a -> b -> a, both a and b are marked 1, and the second arrival at a
  // finds 1 and throws. State 2 lets a dependency shared by many locations be walked only once.
  std::function<void(const Location*)> visit = [&](const Location* l) {
    int& st = state[l];
    if (st == 2) return;
    if (st == 1) throw std::runtime_error("location " + l->primaryKey() + " depends on itself through its dependencies");
    st = 1;
    for (auto& d : *depKeys[l]) {
      auto target = byKey.find(d);
      // An unknown key is passed over here; the linking loop below reports it.
      if (target != byKey.end()) visit(target->second.get());
    }
    state[l] = 2;
  };
  for (auto& r : records) visit(r.location.get());
  for (auto& r : records) {
    std::vector<LocationPtr> deps;
    for (auto& k : r.dependencyKeys) {
      auto it = byKey.find(k);
      if (it == byKey.end())
        throw std::runtime_error("location " + r.location->primaryKey() + " depends on " + k + ", which the catalog lacks");
      deps.push_back(it->second);
    }
    // The cast holds because ParseLocation makes every location a CatalogLocation.
    static_cast<CatalogLocation&>(*r.location).SetDependencies(std::move(deps));
    for (auto& k : r.keys) map->Add(k, r.location);
  }
  return map;
}

json CatalogJson(const std::string& locatorId,
                 const std::vector<std::pair<std::vector<std::string>, LocationPtr>>& locations) {
  json list = json::array();
  for (auto& [keys, l] : locations) list.push_back(LocationToJson(keys, *l));
  return json{{"format", "hearth-catalog"}, {"version", 1}, {"locatorId", locatorId}, {"locations", list}};
}

}  // namespace engine
