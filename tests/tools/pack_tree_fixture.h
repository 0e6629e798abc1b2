/*
 * Builds the small tree on disk, runs the packer on it and reads folders back as maps that tests
 * compare with ==. A test usually calls MakeTree, changes a file or the manifest, calls Pack, and
 * looks at the result through Tree. Nothing is kept between calls; all state lies in the folders
 * the test passes in.
 */
#pragma once
// A small content source tree and helpers to pack it, shared by the packer's tests.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/texture.h"
#include "pack/packer.h"
#include "support/test_support.h"

namespace hearth::test::pack {

namespace fs = std::filesystem;
using nlohmann::json;

inline std::string Png() {
  engine::Texture t(1, 1, {9, 8, 7, 255});
  return t.EncodePng();
}

inline json Manifest() {
  // In these nested braces, a list whose elements are all pairs starting with a string becomes a
  // JSON object, and other lists become arrays.
  return {{"platform", "Android"},
          {"version", 3},
          {"versionFile", "version.txt"},
          {"scripts", "Assets/Scripts"},
          {"bundles",
           {{{"name", "ui"}, {"assets", {"Assets/Res/UI/**", "Assets/Res/Text/Default/Lang.txt"}}, {"packaged", true}},
            {{"name", "room.bundle"}, {"assets", {"Assets/Res/Room/*.prefab"}}, {"packaged", false}}}}};
}

// The manifest lists Lang.txt, yet none is written: the packer makes it from the two scripts.
inline void MakeTree(const fs::path& src, const json& manifest = Manifest()) {
  WriteFile(src / "content.json", manifest.dump());
  WriteFile(src / "version.txt", "version = { res_ver = 3, }\n");
  WriteFile(src / "settings.json", R"({"lzmaOffset": 9})");
  WriteFile(src / "Resources/Prefabs/UICanvas.json", R"({"name":"UICanvas"})");
  WriteFile(src / "Assets/Res/UI/Icons/cat.png", Png());
  WriteFile(src / "Assets/Res/UI/hello.txt", "hello");
  WriteFile(src / "Assets/Res/Room/Room.prefab", R"({"name":"Room","children":[{"name":"Floor"}]})");
  WriteFile(src / "Assets/Scripts/Main.lua", "return 1\n");
  WriteFile(src / "Assets/Scripts/Game/Pets.lua", "return 'pets'\n");
}

// "" when the pack succeeded, else its error.
inline std::string Pack(const fs::path& src, const fs::path& out, const std::string& previous = {},
                        std::vector<std::string>* lines = nullptr) {
  hearth::pack::PackOptions o{src.string(), out.string(), previous, true};
  try {
    // Progress lines are dropped when the caller gave no vector.
    hearth::pack::Pack(o, [&](const std::string& l) {
      if (lines) lines->push_back(l);
    });
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Every file below root (links followed) -> its bytes.
inline std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  // Throws if root does not exist. The map sorts by name, so the order of the directory walk does
  // not matter.
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = ReadFile(e.path());
  return out;
}

// Every entry below root as it stands (links not followed): files -> bytes, links -> "-> target",
// folders -> "/".
inline std::map<std::string, std::string> Entries(const fs::path& root) {
  std::map<std::string, std::string> out;
  // Unlike Tree, a missing root gives an empty map.
  if (!fs::exists(fs::symlink_status(root))) return out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    // Works on the text of the path alone; fs::relative would resolve a link and yield its
    // target's name.
    std::string name = e.path().lexically_relative(root).string();
    // Links are tested first, because is_directory follows them and would report a linked folder
    // as a folder.
    if (e.is_symlink()) out[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) out[name] = "/";
    else out[name] = ReadFile(e.path());
  }
  return out;
}

}  // namespace hearth::test::pack
