#pragma once
// A bundle's name is its catalog primary key with "_" + its hash taken out ("ui_main_<hash>.bundle"
// gives "ui_main.bundle"); the name is also its file name on the content server and in the package.
#include <string>

namespace Common::Extend {

// Every "_" + hash removed; a key without it, or a bundle without hash, keeps its key.
std::string BundleNameOf(const std::string& primaryKey, const std::string& hash);
// Every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace Common::Extend
