#pragma once
// content.json of a content source tree (docs/content-source.md).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_type.h"

namespace hearth::pack {

struct BundleSpec {
  std::string name;  // file name, always ending in ".bundle"
  std::vector<std::string> assets;  // glob patterns under Assets/
  bool packaged = false;
  // Direct bundles: one bundle per folder, named by the folder, loaded by file without the catalog; the
  // names of other direct bundles each of them depends on.
  bool direct = false;
  std::vector<std::string> dependencies;
};

struct Manifest {
  std::string platform;
  int version = 0;
  std::string versionFile;
  std::string scripts;  // folder of .lua files, relative to the source tree
  std::string remoteLoadPath = "{Game.GameDefine.ASSETS_CDN_URL}";
  std::vector<BundleSpec> bundles;
};

// Reads and checks SRC/content.json; false and what is wrong (which field) in `error`.
bool ReadManifest(const std::string& sourceDir, Manifest& out, std::string& error);
// The same check of content.json's text.
bool ParseManifest(std::string_view text, Manifest& out, std::string& error);

// Glob over "/"-separated paths: "*" is any run of characters within one name, "?" one character other
// than "/", "**/" zero or more whole folders, any other "**" any run of characters, folders included;
// every other character stands for itself. Time is at most pattern length x path length.
bool GlobMatch(std::string_view pattern, std::string_view path);

// The asset type of a file by its ending, as the types registered them (engine/assets/asset_types.h),
// or nothing.
std::optional<engine::AssetType> AssetTypeOfFile(const std::string& path);

}  // namespace hearth::pack
