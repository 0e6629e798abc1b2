// settings.json of the app package: defaults only when it is missing; unreadable, malformed and
// out-of-range files are errors that keep the defaults.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/common/build_settings.h"
#include "support/test_support.h"

namespace {

using Game::BuildSettings;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// A missing file counts as success and leaves the defaults, while a present file replaces the
// fields it names. The number 4096.0 is accepted because it has no fractional part.
TEST(BuildSettings, MissingFileKeepsTheDefaultsAndAGoodFileIsRead) {
  TempDir dir;
  std::string error;
  // The settings are shared by the whole process, so the test starts from the defaults and puts
  // them back at its end.
  BuildSettings::Set(BuildSettings{});
  EXPECT_TRUE(BuildSettings::LoadFromPackage(dir.str(), error)) << error;
  EXPECT_EQ(BuildSettings::Current().lzmaOffset, 7);
  WriteFile(dir.path() / "settings.json", R"({"lzmaOffset": 9, "lzmaMaxSize": 4096.0, "devCheckHost": "10.0.0.1"})");
  EXPECT_TRUE(BuildSettings::LoadFromPackage(dir.str(), error)) << error;
  EXPECT_EQ(BuildSettings::Current().lzmaOffset, 9);
  EXPECT_EQ(BuildSettings::Current().lzmaMaxSize, 4096u);
  EXPECT_EQ(BuildSettings::Current().devCheckHost, "10.0.0.1");
  BuildSettings::Set(BuildSettings{});
}

TEST(BuildSettings, BadFilesAreErrorsAndKeepTheDefaults) {
  struct Case {
    const char* name;
    const char* json;  // null: settings.json is a folder
    // Only a piece of the expected message, usually the field at fault, so the rest of the wording
    // may change.
    const char* error;
  };
  const Case cases[] = {
      {"folder", nullptr, "is a folder"},
      {"not-json", "{", "not a JSON object"},
      {"offset-huge", R"({"lzmaOffset": 1e12})", "lzmaOffset"},
      {"offset-fraction", R"({"lzmaOffset": 7.5})", "lzmaOffset"},
      {"offset-out-of-range", R"({"lzmaOffset": 256})", "1 to 255"},
      {"max-size-huge", R"({"lzmaMaxSize": 1e30})", "lzmaMaxSize"},
      {"max-size-negative", R"({"lzmaMaxSize": -1})", "lzmaMaxSize"},
      {"max-size-text", R"({"lzmaMaxSize": "big"})", "lzmaMaxSize"},
      {"key-size", R"({"aesKey": "short"})", "aesKey"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // A folder under the file's name exists but cannot be read as text, which must not pass for a
    // missing file.
    if (c.json) WriteFile(dir.path() / "settings.json", c.json);
    else std::filesystem::create_directory(dir.path() / "settings.json");
    BuildSettings::Set(BuildSettings{});
    std::string error;
    EXPECT_FALSE(BuildSettings::LoadFromPackage(dir.str(), error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // Both fields are compared in each case, so an error in one field must leave the other alone
    // too.
    EXPECT_EQ(BuildSettings::Current().lzmaMaxSize, BuildSettings{}.lzmaMaxSize) << c.name;
    EXPECT_EQ(BuildSettings::Current().lzmaOffset, 7) << c.name;
  }
}

TEST(BuildSettings, AnUnreadableFileDoesNotFallBackToTheBuiltInKey) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without permission";
  TempDir dir;
  WriteFile(dir.path() / "settings.json", R"({"aesKey": "0123456789abcdef"})");
  // With no permission bits the file still exists but cannot be opened, which separates "cannot
  // read" from the missing file that loads as success.
  std::filesystem::permissions(dir.path() / "settings.json", std::filesystem::perms::none);
  std::string error;
  EXPECT_FALSE(BuildSettings::LoadFromPackage(dir.str(), error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
