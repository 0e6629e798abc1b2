/*
 * Turns content.json into a checked Manifest and supplies the two path tests the packer applies to
 * the source tree. ReadManifest stops at the first problem, with a message naming the field or
 * bundle, so its caller gets true only when the whole description passed. GlobMatch decides which
 * files a bundle's patterns take in, and AssetTypeOfFile derives the type a file is packed as from
 * its extension. The three share no state beyond a constant extension table.
 */
#include "pack/manifest.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "engine/assets/asset_type.h"
#include "engine/assets/package.h"

namespace hearth::pack {

using nlohmann::json;

// Works by backtracking: it settles the front of the pattern, then recurses on the remainders of
// both strings. The whole path must be used up, so "Assets/a" does not match "Assets/ab".
bool GlobMatch(std::string_view p, std::string_view s) {
  if (p.empty()) return s.empty();
  if (p.starts_with("**")) {
    std::string_view rest = p.substr(2);
    if (rest.starts_with("/")) {
      // "**/" matches zero or more whole folders.
      std::string_view after = rest.substr(1);
      if (GlobMatch(after, s)) return true;
      for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '/' && GlobMatch(after, s.substr(i + 1))) return true;
      return false;
    }
    for (size_t i = 0; i <= s.size(); ++i)
      if (GlobMatch(rest, s.substr(i))) return true;
    return false;
  }
  if (p[0] == '*') {
    for (size_t i = 0; i <= s.size(); ++i) {
      if (GlobMatch(p.substr(1), s.substr(i))) return true;
      // The break comes after the attempt at this position, so "*" can end right before a slash
      // but not cross it: "*.png" matches "b.png" and fails on "a/b.png".
      if (i < s.size() && s[i] == '/') break;
    }
    return false;
  }
  if (s.empty()) return false;
  if (p[0] == '?' ? s[0] != '/' : p[0] == s[0]) return GlobMatch(p.substr(1), s.substr(1));
  return false;
}

std::optional<int> AssetTypeOfFile(const std::string& path) {
  using engine::AssetType;
  size_t dot = path.rfind('.');
  // A last dot that sits in a folder name is no extension: "Assets/v1.2/readme" gives nothing.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  std::string ext = path.substr(dot + 1);
  static const std::pair<const char*, AssetType> kTypes[] = {
      {"txt", AssetType::Text},         {"bytes", AssetType::Text},        {"csv", AssetType::Text},
      {"png", AssetType::Texture},      {"sprite", AssetType::Sprite},     {"spriteatlas", AssetType::SpriteAtlas},
      {"mat", AssetType::Material},     {"wav", AssetType::AudioClip},     {"ogg", AssetType::AudioClip},
      {"flac", AssetType::AudioClip},   {"mp3", AssetType::AudioClip},     {"prefab", AssetType::Template},   {"json", AssetType::Data},
      {"asset", AssetType::Data},       {"ttf", AssetType::Font},          {"otf", AssetType::Font},
      {"scene", AssetType::Scene},
  };
  // The comparison is exact, so "PNG" is not "png". Pack refuses a bundled file that gets no type
  // here.
  for (auto& [e, t] : kTypes)
    if (ext == e) return static_cast<int>(t);
  return std::nullopt;
}

namespace {
// Returns whether reading may go on. An absent optional key succeeds and leaves `out` as it was,
// which is how remoteLoadPath keeps its default; a key that is present must be a non-empty text
// even when optional.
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

// Expects a fresh Manifest: bundles are appended to `out`, and on failure it may be left half
// filled.
bool ReadManifest(const std::string& sourceDir, Manifest& out, std::string& error) {
  std::ifstream in(sourceDir + "/content.json", std::ios::binary);
  if (!in) {
    error = "cannot read " + sourceDir + "/content.json (is this a content source tree?)";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  json j;
  try {
    j = json::parse(text.str());
  } catch (const json::exception& e) {
    error = std::string("content.json is not JSON: ") + e.what();
    return false;
  }
  if (!j.is_object()) {
    error = "content.json must hold one object";
    return false;
  }
  // The || chain stops at the first field that fails, so `error` describes that one.
  if (!Field(j, "platform", out.platform, error) || !Field(j, "versionFile", out.versionFile, error) ||
      !Field(j, "scripts", out.scripts, error) || !Field(j, "remoteLoadPath", out.remoteLoadPath, error, false))
    return false;
  // The range is checked as long long before the narrowing to int below. A value such as 1.0 is
  // refused too, since JSON reads it as a floating-point number.
  if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<long long>() < 0 ||
      j["version"].get<long long>() > 1000000000) {
    error = "content.json: \"version\" must be a whole number 0 or more (the content version N)";
    return false;
  }
  out.version = j["version"].get<int>();
  // These three become parts of file paths in the packer, so they have to stay below the folder
  // they are joined to. remoteLoadPath is a prefix for load addresses and is not checked this way.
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
  std::set<std::string> names;
  size_t index = 0;
  for (auto& b : j["bundles"]) {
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
    // The suffix is added before the duplicate check, so "ui" and "ui.bundle" count as the same
    // bundle.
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
    // Checked here because value() below throws when the key exists with another type.
    if (b.contains("packaged") && !b["packaged"].is_boolean()) {
      error = where + " (" + spec.name + "): \"packaged\" is true or false";
      return false;
    }
    spec.packaged = b.value("packaged", false);
    out.bundles.push_back(std::move(spec));
  }
  return true;
}

}  // namespace hearth::pack
