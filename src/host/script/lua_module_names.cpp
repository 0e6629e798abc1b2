/*
 * Converts module names to script file keys and back by text rules alone; the prefixes of the
 * primary keys and the number of parts dropped on the way back must change together.
 */
#include "host/script/lua_module_names.h"

#include <vector>

namespace Common::Utils {
namespace {

std::string ModulePath(std::string_view moduleName) {
  std::string path(moduleName);
  for (char& c : path)
    if (c == '.') c = '/';
  return path;
}

}  // namespace

std::string PrimaryKeyOfModule(std::string_view moduleName, bool preLayout) {
  return (preLayout ? "Scripts/" : "Assets/Scripts/") + ModulePath(moduleName) + ".txt";
}

std::string FallbackKeyOfModule(std::string_view moduleName) { return "Assets/" + ModulePath(moduleName) + ".txt"; }

std::string ModuleNameOfKey(std::string_view fileKey, bool preLayout) {
  std::string stripped;
  stripped.reserve(fileKey.size());
  for (size_t i = 0; i < fileKey.size();) {
    // Matches anywhere in the key, not just at its end; near the end compare looks at fewer
    // characters and simply fails to match.
    if (fileKey.compare(i, 4, ".txt") == 0) {
      i += 4;
      continue;
    }
    stripped += fileKey[i++];
  }
  const size_t drop = preLayout ? 1 : 2;
  std::string name;
  size_t part = 0, start = 0;
  while (true) {
    size_t slash = stripped.find('/', start);
    std::string_view piece = std::string_view(stripped).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part++ >= drop) {
      // part is already incremented here, so the first kept piece gets no dot:
      // "Assets/Scripts/UI/Login.txt" gives "UI" at part 3, then ".Login" at part 4.
      if (part > drop + 1) name += '.';
      name += piece;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return name;
}

}  // namespace Common::Utils
