/*
 * Builds location maps from catalog JSON and answers key lookups from them. Catalog text is
 * checked for size, parsed into records, and its dependency keys are turned into record numbers;
 * the graph is checked before the records are linked and added under their keys. A problem on the
 * way throws, so a caller gets a whole map or none. Lookups go from the key's hash to an entry
 * number and then filter that entry's locations by type. The last function goes the other way,
 * from locations to JSON.
 */
#include "engine/assets/locator.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "engine/assets/asset_types.h"
#include "engine/assets/location_json.h"

namespace engine {

using nlohmann::json;

namespace {
// Any is a wildcard on either side. The last case runs one way: a string request accepts a text
// location, but that case does not let a text request accept a string location.
bool Answers(const Location& l, ResultType type) {
  ResultType have = l.resultType();
  // An asset type also answers what its registration names (a texture a sprite load).
  return type == ResultType::Any || have == ResultType::Any || have == type ||
         (asset_types::ByNumber(static_cast<AssetType>(have)) && engine::Answers(static_cast<AssetType>(have), type)) ||
         (type == ResultType::String && have == ResultType::Text);
}
}  // namespace

// Fallback for locators without a quicker way: it collects every match and keeps the first. Taking
// the front relies on Locate returning true only when it appended something.
LocationPtr Locator::LocateFirst(const std::string& key, ResultType type) const {
  std::vector<LocationPtr> out;
  return Locate(key, type, out) ? out.front() : nullptr;
}

// Comparing the real key settles hash collisions. The result points into the index, so it holds
// only until the next Insert, which may move the slots; Add therefore copies the number out first.
const size_t* LocationMap::FindEntry(const std::string& key, uint64_t hash) const {
  return index_.Find(hash, [&](size_t entry) { return entries_[entry].first == key; });
}

// Appends to `out` without clearing it, so results of several locators can be gathered in one
// list.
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

LocationPtr LocationMap::LocateFirst(const std::string& key, ResultType type) const {
  const size_t* entry = FindEntry(key, HashOf(key));
  if (!entry) return nullptr;
  for (auto& l : entries_[*entry].second)
    if (Answers(*l, type)) return l;
  return nullptr;
}

// Entry numbers stay valid because entries are only appended, never removed or reordered. Adding
// a, b and then a again gives entry 0 two locations and entry 1 one, with no check for repeated
// locations.
void LocationMap::Add(const std::string& key, LocationPtr location) {
  const uint64_t hash = HashOf(key);
  size_t entry = 0;
  if (const size_t* known = FindEntry(key, hash)) {
    entry = *known;
  } else {
    entry = entries_.size();
    entries_.push_back({key, {}});
    index_.Insert(hash, entry);
  }
  entries_[entry].second.push_back(std::move(location));
}

// The pointer leads into entries_, so a later Add may invalidate it.
const std::vector<LocationPtr>* LocationMap::Find(const std::string& key) const {
  const size_t* entry = FindEntry(key, HashOf(key));
  return entry ? &entries_[*entry].second : nullptr;
}

std::shared_ptr<LocationMap> LocationMap::FromCatalogJson(const std::string& text, std::string locatorId) {
  // Parsed JSON takes many times its text: the size is refused before anything is built.
  if (text.size() > kCatalogSizeLimit)
    throw std::runtime_error("the catalog is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                             std::to_string(kCatalogSizeLimit));
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    // Rethrown because the JSON library's exceptions are not std::runtime_error, the one type the
    // header promises.
    throw std::runtime_error(std::string("the catalog is not JSON: ") + e.what());
  }
  return FromCatalogJson(j, std::move(locatorId));
}

namespace {
// Stands for a dependency key that names no record. The graph check skips it, and the linking pass
// reports it with the key's name.
constexpr size_t kUnknown = SIZE_MAX;

// Walks the dependency graph without recursion: a cycle would never load (and never be freed), and a
// chain deeper than the loader follows would fail every load below it, so either refuses the catalog.
// Records are told apart by number, as two records may share a primary key.
void CheckDependencyGraph(const std::vector<LocationRecord>& records, const std::vector<std::vector<size_t>>& deps) {
  // kVisiting marks records on the current path, so meeting one again closes a cycle. Meeting a
  // kDone record is only sharing: if A needs B and C, and both need D, D is walked once and the
  // levels are D 0, B and C 1, A 2.
  enum : uint8_t { kNew, kVisiting, kDone };
  std::vector<uint8_t> state(records.size(), kNew);
  std::vector<int> levels(records.size(), 0);  // dependency levels below a record
  struct Frame {
    size_t record;
    size_t next;
  };
  std::vector<Frame> path;
  for (size_t root = 0; root < records.size(); ++root) {
    if (state[root] != kNew) continue;
    state[root] = kVisiting;
    path.push_back({root, 0});
    while (!path.empty()) {
      Frame& top = path.back();
      const auto& out = deps[top.record];
      if (top.next < out.size()) {
        // The position advances before the push below, which may move the frames and leave `top`
        // dangling; the loop then fetches it afresh.
        const size_t d = out[top.next++];
        if (d == kUnknown || state[d] == kDone) continue;
        if (state[d] == kVisiting)
          throw std::runtime_error("location " + records[d].location->primaryKey() +
                                   " depends on itself through its dependencies");
        state[d] = kVisiting;
        path.push_back({d, 0});
        continue;
      }
      // Every known dependency is done by now, so its level is final. A chain of 33 records gives
      // its head level 32 and passes; a 34th makes it 33 and is refused.
      int below = 0;
      for (size_t d : out)
        if (d != kUnknown) below = std::max(below, levels[d] + 1);
      if (below > kDependencyDepthLimit)
        throw std::runtime_error("the dependencies of location " + records[top.record].location->primaryKey() +
                                 " nest deeper than " + std::to_string(kDependencyDepthLimit) + " levels");
      levels[top.record] = below;
      state[top.record] = kDone;
      path.pop_back();
    }
  }
}
}  // namespace

std::shared_ptr<LocationMap> LocationMap::FromCatalogJson(const json& j, std::string locatorId) {
  if (!j.is_object() || !j.contains("locations") || !j["locations"].is_array())
    throw std::runtime_error("the catalog has no \"locations\" list");
  // The caller's id wins; the catalog's own is used only when none was given.
  if (locatorId.empty() && j.contains("locatorId") && j["locatorId"].is_string())
    locatorId = j["locatorId"].get<std::string>();
  auto map = std::make_shared<LocationMap>(std::move(locatorId));
  std::vector<LocationRecord> records;
  records.reserve(j["locations"].size());
  std::map<std::string, size_t> byKey;  // the first record that names a key
  size_t index = 0;
  for (auto& l : j["locations"]) {
    records.push_back(ParseLocation(l, index));
    for (auto& k : records.back().keys) byKey.emplace(k, index);
    // emplace keeps the first record for a repeated key. The primary key joins here for resolving
    // dependencies only; lookups in the finished map use the listed keys.
    byKey.emplace(records.back().location->primaryKey(), index);
    ++index;
  }
  std::vector<std::vector<size_t>> deps(records.size());
  // Needs all records read first, as a dependency may name one that comes later in the list.
  for (size_t r = 0; r < records.size(); ++r) {
    deps[r].reserve(records[r].dependencyKeys.size());
    for (auto& k : records[r].dependencyKeys) {
      auto it = byKey.find(k);
      deps[r].push_back(it == byKey.end() ? kUnknown : it->second);
    }
  }
  // Must come before linking: locations own their dependencies through shared pointers, so a
  // linked cycle would stay in memory even after the throw.
  CheckDependencyGraph(records, deps);
  for (size_t r = 0; r < records.size(); ++r) {
    std::vector<LocationPtr> resolved;
    resolved.reserve(deps[r].size());
    for (size_t k = 0; k < deps[r].size(); ++k) {
      if (deps[r][k] == kUnknown)
        throw std::runtime_error("location " + records[r].location->primaryKey() + " depends on " +
                                 records[r].dependencyKeys[k] + ", which the catalog lacks");
      resolved.push_back(records[deps[r][k]].location);
    }
    // The cast is unchecked and relies on ParseLocation having made a CatalogLocation. Linking
    // order does not matter, since dependents share this same object and see its list once it is
    // set.
    static_cast<CatalogLocation&>(*records[r].location).SetDependencies(std::move(resolved));
    for (auto& k : records[r].keys) map->Add(k, records[r].location);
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
