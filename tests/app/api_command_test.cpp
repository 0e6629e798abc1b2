// `hearth api`: parameter and result kinds from the registry, and the language-server stubs.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/core/reflect.h"
#include "support/test_support.h"

namespace {

using hearth::test::ReadFile;
using hearth::test::RunCommand;
using hearth::test::TempDir;

// The classes the hearth binary registers: this test binary's registry, without the tests' own.
std::set<std::string> RegisteredClasses() {
  std::set<std::string> names;
  // Provisional entries and the "Test" space are left out because the tests compare this set with
  // what the separate hearth process prints. An extra name here would fail both the reference and
  // the stub test.
  for (const auto& c : engine::reflect::Registry::Instance().classes())
    if (!c->provisional && c->space != "Test") names.insert(c->fullName);
  return names;
}

TEST(ApiCommand, ReferenceShowsKindsOfEveryClass) {
  auto r = RunCommand(std::string(HEARTH_BINARY) + " api");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  // The newline in the searched heading ends the name, so a longer class name that starts the same
  // way cannot satisfy the check.
  for (const std::string& name : RegisteredClasses())
    EXPECT_NE(r.output.find("## " + name + "\n"), std::string::npos) << name;
  const char* lines[] = {
      "- `obj:SafeDoString(a1: string)`",
      "- `obj:VerifyLuaMD5(a1: string): boolean`",
      "- `obj:CustomLoader(a1: string): string?`",       // an optional result
      "- `obj:SetDispathcLuaEventFunc(a1?: fun())`",     // a callback that may be nil
      "- `obj:DispathcLuaEvent(...: any)`",              // any values
      "- `Engine.SceneObject.Find(a1: string): Engine.SceneObject?`",
      "- `bInitCompleted: boolean` (read)",
      "- `Engine.Vector3(a1?: number, a2?: number, a3?: number): Engine.Vector3`",
  };
  for (const char* line : lines) EXPECT_NE(r.output.find(line), std::string::npos) << line;
}

TEST(ApiCommand, LanguageServerStubsCoverEveryClassAndParse) {
  TempDir dir;
  auto r = RunCommand(std::string(HEARTH_BINARY) + " api --luals " + dir.str() + "/stubs");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto classes = RegisteredClasses();
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "stubs")) {
    files.insert(entry.path().stem().string());
    // With -p luac only parses and writes no output file, so a stub is checked for syntax without
    // being run.
    auto parsed = RunCommand("luac5.3 -p -- '" + entry.path().string() + "'");
    EXPECT_EQ(parsed.exitCode, 0) << entry.path() << ": " << parsed.output;
  }
  for (const std::string& name : classes) {
    // An assertion rather than an expectation, since the lines below read this stub.
    ASSERT_TRUE(files.count(name)) << name;
    std::string stub = ReadFile(dir.path() / "stubs" / (name + ".lua"));
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test.
    EXPECT_EQ(stub.rfind("---@meta\n", 0), 0u) << name;
    EXPECT_NE(stub.find("---@class " + name), std::string::npos) << name;
  }
  // Each class has a file of its own, and _namespaces.lua is the one extra, so a stray or missing
  // file changes the count.
  EXPECT_EQ(files.size(), classes.size() + 1);  // and the namespaces
  std::string host = ReadFile(dir.path() / "stubs/Common.Utils.LuaManager.lua");
  EXPECT_NE(host.find("---@class Common.Utils.LuaManager : Engine.Behaviour\n"), std::string::npos);
  EXPECT_NE(host.find("---@param a1 string\n---@return boolean\nfunction Common.Utils.LuaManager:VerifyLuaMD5(a1) end"),
            std::string::npos);
  EXPECT_NE(host.find("---@param ... any\nfunction Common.Utils.LuaManager:DispathcLuaEvent(...) end"), std::string::npos);
  EXPECT_NE(host.find("---@field m_total integer read only"), std::string::npos);
  std::string spaces = ReadFile(dir.path() / "stubs/_namespaces.lua");
  // Common has to be created before Common.Utils is assigned into it, or the Lua statement would
  // index nil.
  EXPECT_LT(spaces.find("\nCommon = {}"), spaces.find("\nCommon.Utils = {}"));
}

TEST(ApiCommand, BadUse) {
  // Exit code 2 stands for a wrong command line, here an option without its folder and then an
  // unknown option.
  EXPECT_EQ(RunCommand(std::string(HEARTH_BINARY) + " api --luals").exitCode, 2);
  EXPECT_EQ(RunCommand(std::string(HEARTH_BINARY) + " api --nope").exitCode, 2);
  // The command line is well formed here, but /proc does not let a directory be created, even by
  // root, so the command fails with 1 instead of 2.
  auto r = RunCommand(std::string(HEARTH_BINARY) + " api --luals /proc/hearth-stubs");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("cannot create"), std::string::npos) << r.output;
}

}  // namespace
