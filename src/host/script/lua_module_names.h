#pragma once
// The two file-key conventions of the script bundle: which cache keys serve a module, and which module
// a file key stands for.
#include <string>
#include <string_view>

namespace Common::Utils {

// Normal: "Assets/Scripts/" + path + ".txt"; pre-layout: "Scripts/" + path + ".txt" (path = the module
// name with "/" for every ".").
std::string PrimaryKeyOfModule(std::string_view moduleName, bool preLayout);
// Both conventions also accept "Assets/" + path + ".txt".
std::string FallbackKeyOfModule(std::string_view moduleName);

// Every ".txt" removed, split at "/", the first two parts dropped (pre-layout: the first one), the rest
// joined with ".". A key with no parts left gives the empty name.
std::string ModuleNameOfKey(std::string_view fileKey, bool preLayout);

}  // namespace Common::Utils
