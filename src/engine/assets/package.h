#pragma once
// The app package's packaged-files reader: files below the package folder, by relative path.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Package {
 public:
  // Relative paths only; anything that would leave the package folder is refused.
  static bool Has(std::string_view relativePath);
  static std::optional<std::string> ReadAll(std::string_view relativePath);
  // The full path of a packaged file, or nothing if the path is refused.
  static std::optional<std::string> PathOf(std::string_view relativePath);
};

// True when a relative path built from content stays inside its folder: not absolute, no "..",
// no empty name, no backslash or NUL.
bool IsContainedRelativePath(std::string_view relativePath);

}  // namespace engine
