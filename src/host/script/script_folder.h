#pragma once
// A folder of .lua files read as the script bundle's file map, with the keys the content packer gives:
// DIR/<path>.lua -> "Assets/Scripts/<path>.txt".
#include <string>

#include "host/script/script_bundle.h"

namespace Common::Utils {

// Every .lua file below `folder`, in path order. Throws ScriptBundleError naming the folder or the file
// that cannot be read or is not UTF-8 text.
ScriptFiles ReadScriptFolder(const std::string& folder);

}  // namespace Common::Utils
