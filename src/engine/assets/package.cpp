#include "engine/assets/package.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/application.h"

namespace engine {

bool IsContainedRelativePath(std::string_view p) {
  if (p.empty() || p.front() == '/') return false;
  if (p.find('\\') != std::string_view::npos || p.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    std::string_view part = p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<std::string> Package::PathOf(std::string_view relativePath) {
  if (!IsContainedRelativePath(relativePath)) return std::nullopt;
  return Application::PackageFolder() + "/" + std::string(relativePath);
}

bool Package::Has(std::string_view relativePath) {
  auto path = PathOf(relativePath);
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
