// Error forwarding to the scripts: which log kinds reach them, and the trace each error carries (a
// script error's traceback, the running script's stack, or the native stack), also for errors logged on
// another thread, which reach the scripts on the next frame.
#include "host/platform/exception_manager.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/lua/runtime.h"
#include "host/script/lua_manager.h"
#include "support/log_capture.h"

namespace {

using Common::Utils::LuaManager;
using Game::SDK::ExceptionManager;

// Runs the whole path from the engine log through the exception manager to a Lua callback, which
// stores every event in the global table `forwarded`; tests read it back through Count and Last.
// The engine is a member, so it exists before SetUp fetches the managers and outlives TearDown.
class ExceptionForwarding : public ::testing::Test {
 protected:
  void SetUp() override {
    host = LuaManager::Instance();
    host->InitLuaEnv();
    L = host->LuaEnv()->state();
    // The script installs its receiver first and names the event second, since naming is what
    // turns forwarding on. The method name must be spelled exactly as it is bound.
    ASSERT_EQ(luaL_dostring(L, R"(
      forwarded = {}
      Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(name, text, trace)
        forwarded[#forwarded + 1] = { name = name, text = text, trace = trace }
      end)
      Game.SDK.ExceptionManager.Instance:SetExceptionCallback("LUA_ERROR"))"), LUA_OK)
        << lua_tostring(L, -1);
    manager = ExceptionManager::Instance();
  }
  // The manager is reached through Instance() and can outlast this fixture, so the event name is
  // cleared while the engine still exists; errors logged later are then not forwarded.
  void TearDown() override { manager->SetExceptionCallback(std::nullopt); }

  int Count() {
    luaL_dostring(L, "return #forwarded");
    const int n = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return n;
  }
  // Field of the last forwarded event.
  std::string Last(const char* field) {
    // The field is pasted into Lua source, so it must be a plain identifier. With no events the
    // expression gives nil, which comes back as "(nil)".
    luaL_dostring(L, (std::string("local e = forwarded[#forwarded]; return e and e.") + field).c_str());
    // Copied before the pop, because Lua guarantees the pointer only while the value is on the
    // stack.
    std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(nil)";
    lua_pop(L, 1);
    return s;
  }

  hearth::test::LogCapture log;
  engine::Engine engine{engine::EngineOptions{1.0 / 60.0, true}};
  LuaManager* host = nullptr;
  lua_State* L = nullptr;
  ExceptionManager* manager = nullptr;
};

TEST_F(ExceptionForwarding, OnlyErrorsAssertionsAndExceptionsOnceNamed) {
  engine::Log::Warning("only a warning");
  engine::Log::Info("only information");
  EXPECT_EQ(Count(), 0);
  engine::Log::Error("an error");
  engine::Log::Assert(false, "an assertion");
  engine::Log::Exception("an exception");
  // Three events from five log calls: the warning and the information are held back. Last sees
  // only the newest, here the exception.
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(Last("name"), "LUA_ERROR");
  EXPECT_EQ(Last("text"), "an exception");
  manager->SetExceptionCallback(std::nullopt);
  engine::Log::Error("unnamed");
  EXPECT_EQ(Count(), 3) << "no event name, nothing forwarded";
}

TEST_F(ExceptionForwarding, AScriptErrorCarriesItsOwnTraceback) {
  // A failing script chunk, logged by the runtime in the host's form.
  std::string error;
  EXPECT_FALSE(host->LuaEnv()->DoString("local function inner() error('script broke') end\ninner()", "broken.lua", error));
  ASSERT_EQ(Count(), 1);
  const std::string text = Last("text"), trace = Last("trace");
  // rfind with position 0 can match only at the start, so this is a prefix test; the traceback
  // follows later in the same text.
  EXPECT_EQ(text.rfind("Lua exception : broken.lua:1: script broke", 0), 0u) << text;
  EXPECT_EQ(trace.rfind("stack traceback:", 0), 0u) << trace;
  EXPECT_NE(trace.find("broken.lua:1: in "), std::string::npos) << "the failing frame: " << trace;
  EXPECT_NE(text.find("\n " + trace), std::string::npos) << "the text is the line as logged";
}

TEST_F(ExceptionForwarding, AnErrorLoggedForARunningScriptCarriesThatScriptsStack) {
  const std::string chunk = "local function report() Engine.Debug.LogError('host refused') end\nreport()";
  // The leading @ marks the chunk name as a file name, so traces show caller.lua:1 and not a
  // quoted piece of source.
  ASSERT_EQ(luaL_loadbuffer(L, chunk.data(), chunk.size(), "@caller.lua"), LUA_OK) << lua_tostring(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_OK) << lua_tostring(L, -1);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Last("text"), "host refused");
  const std::string trace = Last("trace");
  EXPECT_EQ(trace.rfind("stack traceback:", 0), 0u) << trace;
  EXPECT_NE(trace.find("caller.lua:1: in "), std::string::npos) << trace;
  EXPECT_NE(trace.find("caller.lua:2: in "), std::string::npos) << trace;
}

TEST_F(ExceptionForwarding, AHostErrorCarriesTheNativeStackAndOtherThreadsWaitForTheNextFrame) {
  engine::Log::Error("host only");
  ASSERT_EQ(Count(), 1);
  const std::string native = Last("trace");
  EXPECT_FALSE(native.empty());
  EXPECT_EQ(native.find("stack traceback:"), std::string::npos) << "no script was running";
  // Relies on the test program's name appearing in its native frames, so renaming the executable
  // means changing this string.
  EXPECT_NE(native.find("hearth_tests"), std::string::npos) << "frames of this program: " << native;

  std::thread worker([] { engine::Log::Error("from a worker"); });
  // Joining first makes sure the error has been logged, so a count of 1 means it is waiting and
  // not that the worker was slow.
  worker.join();
  EXPECT_EQ(Count(), 1) << "not forwarded on the worker's thread";
  engine.Step();
  ASSERT_EQ(Count(), 2) << "forwarded on the next frame";
  EXPECT_EQ(Last("text"), "from a worker");
  EXPECT_FALSE(Last("trace").empty());
  // A second frame without new errors shows that the waiting error was taken off once delivered.
  engine.Step();
  EXPECT_EQ(Count(), 2) << "once";
}

}  // namespace
