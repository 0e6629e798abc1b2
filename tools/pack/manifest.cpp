/*
 * Reads a content source tree's content.json into a Manifest and offers two helpers for asset
 * paths. ReadManifest loads the file and hands its text to ParseManifest, which checks fields in
 * turn and stops at the first mistake, with a message in error and false as the result. The output
 * may then be partly filled and must not be used. The parser checks only how asset patterns begin;
 * GlobMatch tells whether a path fits one, and AssetTypeOfFile finds a file's type by its ending.
 */
#include "pack/manifest.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "engine/assets/asset_types.h"
#include "engine/assets/package.h"

namespace hearth::pack {

using nlohmann::json;

bool GlobMatch(std::string_view pattern, std::string_view path) {
  // The set of path positions the pattern read so far can end at, advanced one pattern element at a time:
  // no backtracking, so the work is at most pattern length x path length whatever the stars.
  const size_t n = path.size();
  std::vector<char> at(n + 1, 0), next(n + 1, 0);
  // Nothing read yet, so only the start is reachable. An empty pattern therefore matches only an
  // empty path.
  at[0] = 1;
  for (size_t k = 0; k < pattern.size();) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    if (pattern.substr(k).starts_with("**/")) {
      // Zero or more whole folders: stay, or move to just after any later "/".
      bool reached = false;
      for (size_t j = 0; j <= n; ++j) {
        // Looks at reached before the next line sets it, so at j = 0 it is still false and path[j
        // - 1] is not read.
        if (reached && path[j - 1] == '/') next[j] = 1;
        if (at[j]) next[j] = 1, reached = true;
        any |= next[j] != 0;
      }
      k += 3;
    } else if (pattern.substr(k).starts_with("**")) {
      // Anything, folders included.
      bool reached = false;
      for (size_t j = 0; j <= n; ++j) {
        reached |= at[j] != 0;
        next[j] = reached;
        any |= reached;
      }
      k += 2;
    } else if (pattern[k] == '*') {
      // Anything within the current name.
      bool reached = false;
      for (size_t j = 0; j <= n; ++j) {
        // A slash ends the star's reach, but a position already in the set right after it starts a
        // new one, so the reset has to come before the next line.
        if (j > 0 && path[j - 1] == '/') reached = false;
        reached |= at[j] != 0;
        next[j] = reached;
        any |= reached;
      }
      k += 1;
    } else {
      const char c = pattern[k];
      // "?" takes one byte other than a slash; any other character stands for itself. The loop
      // ends before n because a match sets j + 1.
      for (size_t j = 0; j < n; ++j)
        if (at[j] && (c == '?' ? path[j] != '/' : path[j] == c)) next[j + 1] = 1, any = true;
      k += 1;
    }
    // With no position left, the rest of the pattern cannot match.
    if (!any) return false;
    at.swap(next);
  }
  return at[n] != 0;
}

// Gives nullopt when the ending belongs to no known asset type.
std::optional<engine::AssetType> AssetTypeOfFile(const std::string& path) {
  const engine::AssetTypeInfo* info = engine::asset_types::ByEnding(engine::asset_types::EndingOf(path));
  if (!info) return std::nullopt;
  return info->number;
}

namespace {
// Copies a text field into out. A missing optional key succeeds and leaves out as it was, but one
// that is present must still be a non-empty text.
bool Field(const json& j, const char* key, std::string& out, std::string& error, bool required = true) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) error = "content.json: \"" + std::string(key) + "\" is missing";
    return !required;
  }
  if (!it->is_string() || it->get<std::string>().empty()) {
    error = "content.json: \"" + std::string(key) + "\" must be a non-empty text";
    return false;
  }
  out = it->get<std::string>();
  return true;
}
}  // namespace

bool ReadManifest(const std::string& sourceDir, Manifest& out, std::string& error) {
  std::ifstream in(sourceDir + "/content.json", std::ios::binary);
  if (!in) {
    error = "cannot read " + sourceDir + "/content.json (is this a content source tree?)";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseManifest(text.str(), out, error);
}

bool ParseManifest(std::string_view text, Manifest& out, std::string& error) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    error = std::string("content.json is not JSON: ") + e.what();
    return false;
  }
  if (!j.is_object()) {
    error = "content.json must hold one object";
    return false;
  }
  if (!Field(j, "platform", out.platform, error) || !Field(j, "versionFile", out.versionFile, error) ||
      !Field(j, "scripts", out.scripts, error) || !Field(j, "remoteLoadPath", out.remoteLoadPath, error, false))
    return false;
  // The upper bound keeps the value within an int for the conversion below. A number written as
  // 1.0 is refused, since it is not an integer in JSON terms.
  if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<long long>() < 0 ||
      j["version"].get<long long>() > 1000000000) {
    error = "content.json: \"version\" must be a whole number 0 or more (the content version N)";
    return false;
  }
  out.version = j["version"].get<int>();
  for (const std::string* p : {&out.platform, &out.versionFile, &out.scripts}) {
    if (!engine::IsContainedRelativePath(*p)) {
      error = "content.json: \"" + *p + "\" must be a relative path inside the source tree";
      return false;
    }
  }
  if (out.platform.find('/') != std::string::npos) {
    error = "content.json: \"platform\" is a single name such as \"Android\"";
    return false;
  }
  if (!j.contains("bundles") || !j["bundles"].is_array() || j["bundles"].empty()) {
    error = "content.json: \"bundles\" must be a non-empty list";
    return false;
  }
  // Holds names with the ending already added, so "ui" and "ui.bundle" count as the same bundle.
  std::set<std::string> names;
  size_t index = 0;
  for (auto& b : j["bundles"]) {
    // Bundles are counted from 0 in messages.
    std::string where = "content.json: bundle " + std::to_string(index++);
    if (!b.is_object()) {
      error = where + " is not an object";
      return false;
    }
    BundleSpec spec;
    if (!b.contains("name") || !b["name"].is_string() || b["name"].get<std::string>().empty()) {
      error = where + " has no \"name\"";
      return false;
    }
    spec.name = b["name"].get<std::string>();
    if (!spec.name.ends_with(".bundle")) spec.name += ".bundle";
    if (spec.name.find('/') != std::string::npos || spec.name.find('_') == 0 || !engine::IsContainedRelativePath(spec.name)) {
      error = where + ": \"" + spec.name + "\" is not a plain file name";
      return false;
    }
    if (!names.insert(spec.name).second) {
      error = "content.json: two bundles are named " + spec.name;
      return false;
    }
    if (!b.contains("assets") || !b["assets"].is_array() || b["assets"].empty()) {
      error = where + " (" + spec.name + ") needs an \"assets\" list of glob patterns";
      return false;
    }
    for (auto& g : b["assets"]) {
      if (!g.is_string() || !g.get<std::string>().starts_with("Assets/")) {
        error = where + " (" + spec.name + "): every pattern is a text starting with \"Assets/\"";
        return false;
      }
      spec.assets.push_back(g.get<std::string>());
    }
    // The type is checked first because value() throws on a wrong type, and nothing here would
    // catch it. It gives false only when the key is absent.
    if (b.contains("packaged") && !b["packaged"].is_boolean()) {
      error = where + " (" + spec.name + "): \"packaged\" is true or false";
      return false;
    }
    spec.packaged = b.value("packaged", false);
    if (b.contains("direct") && !b["direct"].is_boolean()) {
      error = where + " (" + spec.name + "): \"direct\" is true or false";
      return false;
    }
    spec.direct = b.value("direct", false);
    if (b.contains("dependencies")) {
      // Even an empty list is refused for a bundle that is not direct.
      if (!spec.direct || !b["dependencies"].is_array()) {
        error = where + " (" + spec.name + "): \"dependencies\" is a list of direct bundle names, for a direct bundle";
        return false;
      }
      for (auto& d : b["dependencies"]) {
        if (!d.is_string() || !engine::IsContainedRelativePath(d.get<std::string>()) ||
            d.get<std::string>().find('/') != std::string::npos) {
          error = where + " (" + spec.name + "): every dependency is a bundle name such as \"res_ui_common.pkg\"";
          return false;
        }
        // Stored as written: unlike bundle names, dependencies get no ".bundle" ending, and they
        // are not looked up among the bundles listed here.
        spec.dependencies.push_back(d.get<std::string>());
      }
    }
    out.bundles.push_back(std::move(spec));
  }
  return true;
}

}  // namespace hearth::pack
