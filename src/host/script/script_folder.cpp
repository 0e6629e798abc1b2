/*
 * Turns a folder tree into an ordered list of bundle keys and file texts. Paths are collected and
 * sorted first, then read in turn, and the first failure throws, so no partial list is returned.
 */
#include "host/script/script_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "host/common/utf8.h"

namespace Common::Utils {

ScriptFiles ReadScriptFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw ScriptBundleError("the script folder " + folder + " is not a folder");
  std::vector<fs::path> paths;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".lua") paths.push_back(it->path());
  if (ec) throw ScriptBundleError("cannot list the script folder " + folder + ": " + ec.message());
  // Directory iteration has no fixed order; sorting makes the result repeatable.
  std::sort(paths.begin(), paths.end());
  ScriptFiles files;
  files.reserve(paths.size());
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptBundleError("cannot read the script " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ScriptBundleError("cannot read the script " + path.string());
    if (!Utf8::IsValid(bytes)) throw ScriptBundleError("the script " + path.string() + " is not UTF-8 text");
    // With folder "scripts", "scripts/ui/main.lua" becomes "ui/main.txt" and is stored as
    // "Assets/Scripts/ui/main.txt". generic_string keeps forward slashes on Windows too.
    std::string key = fs::relative(path, folder, ec).replace_extension(".txt").generic_string();
    files.emplace_back("Assets/Scripts/" + key, std::move(bytes));
  }
  return files;
}

}  // namespace Common::Utils
