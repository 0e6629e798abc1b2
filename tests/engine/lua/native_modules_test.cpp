// Registration of the native modules: order, opened on first require, the system's LuaSocket and LPeg
// found whatever the module paths say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/lua/lua_state_fixture.h"
#include "engine/lua/runtime.h"

namespace {

using NativeModulesTest = hearth::test::LuaStateTest;

// Fixes relative places only: mime.core at index 0, the listed socket modules before sproto.core,
// then lpeg, with rapidjson at the last index. A name added between these groups still passes; one
// put before mime.core or after rapidjson fails.
TEST(NativeModules, RegisteredInTheHostsOrder) {
  const auto& names = engine::lua::NativeModuleNames();
  // A missing name records a failure and then yields names.size(), one past the last index, so the
  // comparisons below still run.
  auto at = [&](const char* name) {
    auto it = std::find(names.begin(), names.end(), name);
    EXPECT_NE(it, names.end()) << name;
    return it - names.begin();
  };
  EXPECT_EQ(at("mime.core"), 0);
  for (const char* socketModule : {"socket.core", "socket", "socket.http", "socket.url", "ltn12", "mime"})
    EXPECT_LT(at(socketModule), at("sproto.core")) << socketModule;
  EXPECT_LT(at("sproto.core"), at("lpeg"));
  EXPECT_LT(at("lpeg"), at("rapidjson"));
  EXPECT_EQ(at("rapidjson"), static_cast<long>(names.size()) - 1);
}

TEST_F(NativeModulesTest, OpenedOnlyWhenFirstRequired) {
  // A name counts only when it is absent from package.loaded and has a function in
  // package.preload, so "6" means that registration opened none of the six.
  EXPECT_EQ(Run("local n = 0\n"
                "for _, name in ipairs({'mime.core', 'socket', 'socket.http', 'sproto.core', 'lpeg', 'rapidjson'}) do\n"
                "  if package.loaded[name] == nil and type(package.preload[name]) == 'function' then n = n + 1 end\n"
                "end\n"
                "return n"),
            "6");
  EXPECT_EQ(Run("local a = require 'rapidjson' return tostring(a == require 'rapidjson')"), "true");
}

TEST_F(NativeModulesTest, SystemModulesLoadWithoutTheModulePaths) {
  // Only the preload searcher is left: every module must come from the registration.
  ASSERT_EQ(Run("package.path = '' package.cpath = ''\n"
                "package.searchers = {package.searchers[1]}\n"
                "return 'ok'"),
            "ok");
  // Run keeps only the first result of a chunk, so the re pattern with two captures gives "key"
  // and drops "value".
  const struct {
    const char* code;
    const char* want;
  } cases[] = {
      {"return require('mime.core').b64('hello')", "aGVsbG8="},
      {"return (require('mime').b64('hi!'))", "aGkh"},
      {"return require('socket').gettime() > 0", "true"},
      {"return require('socket.url').escape('a b/c')", "a%20b%2fc"},
      {"return type(require('socket.http').request)", "function"},
      {"return type(require('ltn12').pump.all)", "function"},
      {"return require('lpeg').match(require('lpeg').C(require('lpeg').R('az')^1), 'abc1')", "abc"},
      {"return require('re').match('key=value', '{%a+} \"=\" {%a+}')", "key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Run(c.code), c.want);
  }
  // The search is for a substring because require appends what each searcher tried to its message.
  EXPECT_NE(Run("return select(2, pcall(require, 'no.such.module'))").find("module 'no.such.module' not found"),
            std::string::npos);
}

TEST_F(NativeModulesTest, SystemFilesAreTheInstalledOnes) {
  EXPECT_NE(engine::lua::FindSystemLuaModule("socket/http.lua"), "");
  EXPECT_NE(engine::lua::FindSystemLuaModule("lpeg.so"), "");
  EXPECT_EQ(engine::lua::FindSystemLuaModule("socket/no-such-file.lua"), "");
  // The Lua side runs from the installed file itself.
  EXPECT_EQ(Run("return debug.getinfo(require('socket.url').escape, 'S').source"),
            "@" + engine::lua::FindSystemLuaModule("socket/url.lua"));
}

TEST(NativeModules, RegistrationIsBalancedAndSafeWithoutThePackageLibrary) {
  lua_State* L = luaL_newstate();
  // Opens the base library alone, leaving no package table to register into. luaL_requiref leaves
  // the module on the stack, hence the pop before the height is compared with 0.
  luaL_requiref(L, "_G", luaopen_base, 1);
  lua_pop(L, 1);
  engine::lua::RegisterNativeModules(L);
  EXPECT_EQ(lua_gettop(L), 0);
  lua_close(L);

  L = luaL_newstate();
  luaL_openlibs(L);
  // With one value already on the stack, the height must still be 1 after two registrations, so a
  // stray push or an extra pop would show.
  lua_pushinteger(L, 7);
  engine::lua::RegisterNativeModules(L);
  engine::lua::RegisterNativeModules(L);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_close(L);
}

TEST(NativeModules, EveryRuntimeOffersThem) {
  engine::lua::Runtime runtime;
  std::string error;
  EXPECT_TRUE(runtime.DoString("assert(require('rapidjson').encode({1}) == '[1]')\n"
                               "assert(type(require('sproto.core').pack) == 'function')\n"
                               "assert(require('lpeg').version())",
                               "modules", error))
      << error;
}

}  // namespace
