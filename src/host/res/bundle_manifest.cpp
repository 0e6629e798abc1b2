#include "host/res/bundle_manifest.h"

#include <set>
#include <unordered_map>

namespace Common::Utils {

using nlohmann::json;

std::shared_ptr<BundleManifest> BundleManifest::FromJson(const json& j, std::string& error) {
  if (!j.is_object() || !j.contains("bundles") || !j["bundles"].is_object()) {
    error = "the bundle manifest is an object with \"bundles\": {name: {\"dependencies\": [names]}}";
    return nullptr;
  }
  const json& bundles = j["bundles"];
  if (bundles.size() > kMaxBundles) {
    error = "the bundle manifest lists more than " + std::to_string(kMaxBundles) + " bundles";
    return nullptr;
  }
  auto m = std::make_shared<BundleManifest>();
  for (auto& [name, entry] : bundles.items()) {
    if (name.empty()) {
      error = "the bundle manifest lists a bundle without a name";
      return nullptr;
    }
    std::vector<std::string> deps;
    if (!entry.is_object()) {
      error = "bundle manifest: " + name + " is not an object";
      return nullptr;
    }
    if (entry.contains("dependencies")) {
      const json& d = entry["dependencies"];
      if (!d.is_array() || d.size() > kMaxDependencies) {
        error = "bundle manifest: the dependencies of " + name + " are a list of at most " +
                std::to_string(kMaxDependencies) + " names";
        return nullptr;
      }
      for (auto& n : d) {
        if (!n.is_string() || n.get<std::string>().empty()) {
          error = "bundle manifest: the dependencies of " + name + " are names";
          return nullptr;
        }
        deps.push_back(n.get<std::string>());
      }
    }
    m->direct_[name] = std::move(deps);
  }
  return m;
}

std::shared_ptr<BundleManifest> BundleManifest::Parse(std::string_view text, std::string& error) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    error = std::string("the bundle manifest is not JSON: ") + e.what();
    return nullptr;
  }
  return FromJson(j, error);
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
  std::vector<std::string> names;
  for (auto& [n, d] : direct_) names.push_back(n);
  return names;
}

std::optional<std::vector<std::string>> BundleManifest::GetDirectDependencies(const std::string& name) const {
  auto it = direct_.find(name);
  if (it == direct_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> BundleManifest::GetAllDependencies(const std::string& name, std::string& error) const {
  std::vector<std::string> out;
  auto root = direct_.find(name);
  if (root == direct_.end()) return out;
  // Depth first without recursion; a bundle on the current path seen again is a cycle.
  std::set<std::string> done;
  std::vector<std::string> path{name};
  std::vector<size_t> next{0};
  std::set<std::string> onPath{name};
  size_t steps = 0;
  while (!path.empty()) {
    const auto& deps = direct_.at(path.back());
    if (next.back() >= deps.size()) {
      if (path.size() > 1) {
        out.push_back(path.back());
        if (out.size() > kMaxDependencies) {
          error = name + " needs more than " + std::to_string(kMaxDependencies) + " bundles";
          return {};
        }
      }
      done.insert(path.back());
      onPath.erase(path.back());
      path.pop_back();
      next.pop_back();
      continue;
    }
    const std::string& dep = deps[next.back()++];
    if (++steps > 10000000) {
      error = name + ": the dependency lists are too long to follow";
      return {};
    }
    if (onPath.count(dep)) {
      std::string chain;
      bool in = false;
      for (auto& p : path) {
        if (p == dep) in = true;
        if (in) chain += p + " -> ";
      }
      error = "dependency cycle: " + chain + dep;
      return {};
    }
    if (done.count(dep)) continue;
    if (!direct_.count(dep)) {
      error = path.back() + " depends on " + dep + ", which is not in the bundle manifest";
      return {};
    }
    path.push_back(dep);
    next.push_back(0);
    onPath.insert(dep);
  }
  return out;
}

}  // namespace Common::Utils
