/*
 * Maps relative paths to files under the package folder and reads them. Has and ReadAll both go
 * through PathOf, so a path that fails the text check never reaches the file system.
 */
#include "engine/assets/package.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"

namespace engine {

bool IsContainedRelativePath(std::string_view p) {
  if (p.empty() || p.front() == '/') return false;
  if (p.find('\\') != std::string_view::npos || p.find('\0') != std::string_view::npos) return false;
  // Searched as text (every load of a bundled asset checks its path): a ".." that is a whole name.
  for (size_t at = p.find(".."); at != std::string_view::npos; at = p.find("..", at + 1)) {
    // In "a/../b" the dots at 2 have a slash on each side and are refused, while "a..b" and "..."
    // pass as ordinary names.
    const bool startsName = at == 0 || p[at - 1] == '/';
    const bool endsName = at + 2 == p.size() || p[at + 2] == '/';
    if (startsName && endsName) return false;
  }
  return true;
}

std::optional<std::string> Package::PathOf(std::string_view relativePath) {
  if (!IsContainedRelativePath(relativePath)) return std::nullopt;
  return Application::PackageFolder() + "/" + std::string(relativePath);
}

bool Package::Has(std::string_view relativePath) {
  auto path = PathOf(relativePath);
  // With an error code, a failed lookup gives false instead of throwing.
  std::error_code ec;
  return path && std::filesystem::is_regular_file(*path, ec);
}

std::optional<std::string> Package::ReadAll(std::string_view relativePath) {
  auto path = PathOf(relativePath);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace engine
