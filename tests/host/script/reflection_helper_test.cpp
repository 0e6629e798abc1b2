// Instances by class name, properties by name and the calling class's name, over the class registry.
#include "host/script/reflection_helper.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <typeinfo>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "host/script/lua_bridge.h"
#include "host/common/lua_data_table.h"
#include "host/script/lua_manager.h"
#include "support/log_capture.h"

namespace {

using Common::Utils::ReflectionHelper;
using Framework::Lua::LuaKeyValue;

// The engine is a member, so it is constructed before SetUp creates the script environment. The
// manager is a shared instance, which the fixture points to and does not own.
class Reflection : public ::testing::Test {
 protected:
  void SetUp() override {
    host = Common::Utils::LuaManager::Instance();
    host->InitLuaEnv();
  }
  engine::Engine engine{engine::EngineOptions{1.0 / 60.0, true}};
  Common::Utils::LuaManager* host = nullptr;
};

TEST_F(Reflection, CreatesByNameWithOrWithoutArguments) {
  // Without an argument tuple the instance is built with no arguments, leaving the key empty.
  auto plain = ReflectionHelper::CreateInstance<LuaKeyValue>("Framework.Lua", "LuaKeyValue");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Key, "");
  // The tuple's elements become the constructor arguments in order: the text goes to Key and the
  // number to Value.
  auto kv = ReflectionHelper::CreateInstance<LuaKeyValue>("Framework.Lua", "LuaKeyValue", std::tuple{std::string("speed"), 2.5f});
  ASSERT_NE(kv, nullptr);
  EXPECT_EQ(kv->Key, "speed");
  EXPECT_FLOAT_EQ(kv->Value, 2.5f);
  // This form names the assembly explicitly; an empty tuple means the same as giving no arguments.
  EXPECT_NE(ReflectionHelper::CreateInstance<LuaKeyValue>("Framework.Lua", "LuaKeyValue", "hearth", std::tuple{}), nullptr);
}

TEST_F(Reflection, FailuresGiveNothingAndTheWrongTypeThrows) {
  // The expected message joins the three names as namespace, dot, class, comma, assembly, so each
  // row shows which part failed to match.
  struct Case {
    const char* ns;
    const char* cls;
    const char* assembly;
    const char* error;
  } cases[] = {
      {"Framework.Lua", "NoSuchClass", "hearth", "no type Framework.Lua.NoSuchClass,hearth"},
      {"Framework.Lua", "LuaKeyValue", "elsewhere", "no type Framework.Lua.LuaKeyValue,elsewhere"},
      {"Lua", "LuaKeyValue", "hearth", "no type Lua.LuaKeyValue,hearth"},  // a short name is not a full one
  };
  for (const auto& c : cases) {
    // A fresh capture in each round keeps the count at exactly one error per failed lookup.
    hearth::test::LogCapture log;
    EXPECT_EQ(ReflectionHelper::CreateInstance<LuaKeyValue>(c.ns, c.cls, c.assembly, std::tuple{}), nullptr) << c.cls;
    ASSERT_EQ(log.Errors().size(), 1u) << c.cls;
    EXPECT_NE(log.Errors()[0].find(c.error), std::string::npos) << log.Errors()[0];
  }
  hearth::test::LogCapture log;
  // The type is found this time, but three booleans fit no constructor. The outcome is the same as
  // for an unknown name: null and one logged error.
  EXPECT_EQ(ReflectionHelper::CreateInstance<LuaKeyValue>("Framework.Lua", "LuaKeyValue", std::tuple{true, true, true}), nullptr)
      << "no constructor takes those arguments";
  EXPECT_EQ(log.Errors().size(), 1u);
  // The lookup and construction succeed here and only the requested C++ type is wrong, which is
  // reported by an exception instead of null.
  EXPECT_THROW(ReflectionHelper::CreateInstance<Common::Utils::LuaDataTable>("Framework.Lua", "LuaKeyValue"), std::bad_cast);
}

TEST_F(Reflection, ReadsPublicPropertiesByName) {
  auto kv = std::make_shared<LuaKeyValue>(LuaKeyValue{"range", 10.f});
  EXPECT_EQ(ReflectionHelper::GetObjectValue<std::string>(kv, "Key"), "range");
  EXPECT_EQ(ReflectionHelper::GetObjectValue<float>(kv, "Value"), 10.f);
  // An unknown property and a null object both give an empty optional, so the caller cannot tell
  // them apart.
  EXPECT_EQ(ReflectionHelper::GetObjectValue<float>(kv, "Missing"), std::nullopt);
  EXPECT_EQ(ReflectionHelper::GetObjectValue<float>(std::shared_ptr<LuaKeyValue>(), "Key"), std::nullopt);
  // The property exists but holds text, so a mismatched type throws where a missing name would
  // return empty.
  EXPECT_THROW(ReflectionHelper::GetObjectValue<float>(kv, "Key"), std::bad_cast) << "text is not a number";
}

// A log helper that names the class of whoever called it: the location comes from its own caller.
struct PrefixLog {
  // A default argument is evaluated where the call is written, so the location names the caller of
  // Prefix. Asking for the current location inside the body would name PrefixLog instead, and so
  // it has to be passed on explicitly.
  static std::string Prefix(std::source_location where = std::source_location::current()) {
    return ReflectionHelper::GetCurrentClassName(where).value_or("-");
  }
};
struct Downloader {
  std::string Run() { return PrefixLog::Prefix(); }
  // The call is written inside a lambda, so the function name in its location carries an extra
  // lambda part that must not be taken for the class.
  std::string InLambda() {
    return [] { return PrefixLog::Prefix(); }();
  }
};

TEST_F(Reflection, NamesTheClassTwoCallsUp) {
  EXPECT_EQ(Downloader().Run(), "Downloader");
  EXPECT_EQ(Downloader().InLambda(), "Downloader") << "a lambda belongs to its method";
  // The strings imitate compiler-written function signatures. In the Pool row the template
  // arguments contain their own scope marks, commas and spaces, which must be skipped, or the
  // answer would be map. A dash stands for no class, as for a free function.
  struct Case {
    const char* function;
    const char* cls;
  } cases[] = {
      {"void Game::GameDefine::VersionInfo::Reset()", "GameDefine"},  // nested: the outer class
      {"static bool Common::Utils::LuaDataTable::ParseFromString(const std::string&)", "LuaDataTable"},
      {"void Common::Extend::AssetsBundleManager::Load(const std::string&) [with T = int]", "AssetsBundleManager"},
      {"Game::UpdateView::Init()::<lambda(float)>", "UpdateView"},
      {"std::vector<int> Game::Pool<std::map<int, int> >::Take(int)", "Pool"},
      {"bool Game::Widget::operator()(int) const", "Widget"},
      {"void Game::{anonymous}::Helper()", "-"},
      {"int main(int, char**)", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReflectionHelper::ClassNameOf(c.function).value_or("-"), c.cls) << c.function;
}

TEST_F(Reflection, ScriptForms) {
  lua_State* L = host->LuaEnv()->state();
  // The constructor arguments come as a table, and nil in that place means none. Five values are
  // returned so that each outcome can be read from the stack afterwards.
  ASSERT_EQ(luaL_dostring(L, R"(
    local R = Common.Utils.ReflectionHelper
    local kv = R.CreateInstance('Framework.Lua', 'LuaKeyValue', { 'speed', 2.5 })
    local other = R.CreateInstance('Framework.Lua', 'LuaKeyValue', 'hearth', nil)
    return kv.Key, R.GetObjectValue(kv, 'Value'), R.GetObjectValue(kv, 'Nope'), other ~= nil,
           R.CreateInstance('Framework.Lua', 'Nothing', {}) == nil)"), LUA_OK) << lua_tostring(L, -1);
  // The five results lie in order on the stack, so -5 is the first one returned and -1 the last.
  EXPECT_STREQ(lua_tostring(L, -5), "speed");
  EXPECT_DOUBLE_EQ(lua_tonumber(L, -4), 2.5);
  // The empty optional for a missing property reaches the script as nil.
  EXPECT_TRUE(lua_isnil(L, -3));
  EXPECT_TRUE(lua_toboolean(L, -2));
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_settop(L, 0);
}

}  // namespace
