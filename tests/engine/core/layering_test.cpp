// The engine's ground floor includes no other engine folder; its Lua face (the *_reflect.cpp files)
// alone may include the binding.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

TEST(Layering, CoreIncludesNoOtherEngineFolder) {
  const std::filesystem::path core = std::filesystem::path(HEARTH_SOURCE_DIR) / "src" / "engine" / "core";
  // Captures the folder name after "engine/". Spaces around the # are allowed, and only quoted
  // includes match.
  const std::regex include(R"re(^\s*#\s*include\s*"engine/([a-z_]+)/)re");
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(core)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    // The suffix is 12 characters long, so the size check asks for at least one character before
    // it.
    const bool reflect = name.size() > 12 && name.ends_with("_reflect.cpp");
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string folder = m[1];
      if (folder == "core" || (folder == "lua" && reflect)) continue;
      // ADD_FAILURE does not end the test, so one run lists each offending include with its file
      // and line.
      ADD_FAILURE() << entry.path().string() << ":" << number << " includes engine/" << folder << "/";
    }
  }
  // A scan that met no files would otherwise pass without having checked anything.
  EXPECT_GT(files, 10) << "the core folder was not found at " << core;
}

}  // namespace
