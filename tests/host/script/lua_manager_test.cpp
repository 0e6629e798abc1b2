// The script host: preload from the script bundle, module loader, Main and its lifecycle, restarts,
// the dispatcher, errors and disposal.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/lua/runtime.h"
#include "host/net/lzma_sdk.h"
#include "host/script/lua_manager.h"
#include "host/script/lua_module_names.h"
#include "host/script/script_bundle.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using Common::Utils::LuaManager;
using Common::Utils::ScriptFiles;
using State = LuaManager::State;

// Main records what the host called into a global `calls` list.
const char* kRecordingMain = R"(
calls = calls or {}
local function note(s) calls[#calls + 1] = s end
function Awake() note("Awake") end
function Init() note("Init") end
function Update(dt) note("Update") lastDt = dt end
function Pause(p) note(p and "Pause" or "Resume") end
function Quit() note("Quit") end
function Destory() note("Destory") end
)";

// Packs the files and copies the bytes into a std::string, the type the loadBundle callback hands
// to the manager.
std::string Bytes(const ScriptFiles& files) {
  auto packed = Common::Utils::PackScriptBundle(files);
  return std::string(packed.begin(), packed.end());
}

// Stands in for the host around the manager. The static links are replaced by lambdas that record
// into the fields below, and a test plays the resource manager by calling pending itself. A
// typical test calls Restart with a bundle, steps the engine, then looks at the Lua state through
// Eval and Calls.
class ScriptHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The filter outlives the test, so its value is saved here and restored in TearDown.
    filter = engine::Log::Filter();
    engine::Log::SetFilter(engine::LogType::Log);
    auto& links = LuaManager::links();
    // The links are static, so they start empty before this fixture installs its own.
    links = {};
    links.splashProgress = [this](float p) { progress.push_back(p); };
    links.track = [this](const std::string& e, const std::string& props) { tracked.push_back(e + " " + props); };
    // Like the resource manager: the asset arrives on a later frame.
    links.loadBundle = [this](const std::string& key, engine::Object* owner,
                              std::function<void(std::optional<std::string>)> done) {
      // The request is stored and not answered. The callback runs when the test calls pending, so
      // a test can look at the manager between request and arrival.
      requestedKey = key;
      requestOwner = owner;
      pending = std::move(done);
    };
    links.unloadOwner = [this](engine::Object* owner) { unloaded.push_back(owner); };
    manager = LuaManager::Instance();
  }
  void TearDown() override {
    // The lambdas capture this fixture and the links outlive it, so they must be dropped before it
    // is destroyed.
    LuaManager::links() = {};
    engine::Log::SetFilter(filter);
  }

  // Restarts with `bundle` and steps until the preload's three frames are over.
  void Restart(std::string bundle, bool preLayout = false) {
    // The request goes out by the end of the next engine step, which is why one Step comes before
    // the check on pending.
    preLayout ? manager->RestartPrelayoutLua() : manager->RestartLua();
    eng.Step();
    ASSERT_TRUE(pending) << "the bundle was not requested";
    // The callback is moved out and pending is emptied before the call. A moved-from std::function
    // has no specified state, so without the reset the check in a later Restart could pass on a
    // leftover.
    auto done = std::move(pending);
    pending = nullptr;
    done(std::move(bundle));
    for (int i = 0; i < 3; ++i) eng.Step();
  }
  // Packs the files first. Tests with damaged bundles use the string overload, which passes its
  // bytes on unchanged.
  void Restart(const ScriptFiles& files, bool preLayout = false) { Restart(Bytes(files), preLayout); }

  // Evaluates one Lua expression. The tostring wrapper turns nil, booleans and numbers into text,
  // so a missing global reads as "nil" and a counter of 2 as "2". If the chunk fails, the
  // expectation fails and the error message is returned as the value.
  std::string Eval(const std::string& expr) {
    lua_State* L = manager->LuaEnv()->state();
    EXPECT_EQ(luaL_dostring(L, ("return tostring(" + expr + ")").c_str()), LUA_OK) << lua_tostring(L, -1);
    std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return v;
  }
  void Run(const std::string& code) {
    lua_State* L = manager->LuaEnv()->state();
    EXPECT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
    // Drops whatever the chunk returned, or the error message if it failed, so nothing is left for
    // the next helper.
    lua_settop(L, 0);
  }
  // Copies the Lua list calls into C++. It returns an empty vector when the global is missing or
  // is not a table.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    lua_State* L = manager->LuaEnv()->state();
    lua_getglobal(L, "calls");
    // The table stays on top of the stack between rounds because the string is popped after it is
    // copied. The loop ends at the first element that is not a string, normally the nil after the
    // last entry.
    for (lua_Integer i = 1; lua_type(L, -1) == LUA_TTABLE && lua_rawgeti(L, -1, i) == LUA_TSTRING; ++i) {
      out.push_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    // Removes the table together with the value that ended the loop.
    lua_settop(L, 0);
    return out;
  }
  // Looks for a piece of text in the captured lines, whatever their log type.
  bool Logged(const std::string& part) const {
    for (const auto& [type, text] : log.lines())
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

  engine::LogType filter = engine::LogType::Log;
  // Declared before the engine, so it is destroyed after it and still exists while the engine
  // shuts down.
  hearth::test::LogCapture log;
  // A fresh engine for each test, with a fixed step of 1/60 second that the Update test checks as
  // dt.
  engine::Engine eng{{1.0 / 60.0, true}};
  LuaManager* manager = nullptr;
  // Values passed to splashProgress, in call order, so tests can check the sequence as well as the
  // end value.
  std::vector<float> progress;
  std::vector<std::string> tracked;
  // Owners whose bundle was released. It stays empty when a start fails, and the failure tests
  // rely on that.
  std::vector<engine::Object*> unloaded;
  std::string requestedKey;
  engine::Object* requestOwner = nullptr;
  // Callback of the latest bundle request. Calling it with nullopt means that the asset could not
  // be loaded.
  std::function<void(std::optional<std::string>)> pending;
};

TEST(ScriptModuleNames, BothConventions) {
  using Common::Utils::ModuleNameOfKey;
  struct Case {
    const char* key;
    bool preLayout;
    const char* module;
  };
  // The normal rule drops two leading path parts and the pre-layout rule drops one, then slashes
  // become dots. So Assets/Configs/Data.txt gives Data or Configs.Data, and Main.txt has no part
  // left under the normal rule, which gives an empty name.
  const Case cases[] = {
      {"Assets/Scripts/Game/UI/LoginView.txt", false, "Game.UI.LoginView"},
      {"Scripts/Game/UI/LoginView.txt", true, "Game.UI.LoginView"},
      {"Assets/Configs/Data.txt", false, "Data"},  // the normal rule drops two parts
      {"Assets/Configs/Data.txt", true, "Configs.Data"},
      {"Assets/Scripts/Main.txt", false, "Main"},
      {"Assets/Scripts/a.txt/b.txt", false, "a.b"},  // every ".txt" goes
      {"Main.txt", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ModuleNameOfKey(c.key, c.preLayout), c.module) << c.key;
  // The way back from module to key: the normal key starts with Assets/Scripts/, the pre-layout
  // key with Scripts/, and the fallback key with just Assets/.
  EXPECT_EQ(Common::Utils::PrimaryKeyOfModule("Game.UI.LoginView", false), "Assets/Scripts/Game/UI/LoginView.txt");
  EXPECT_EQ(Common::Utils::PrimaryKeyOfModule("Game.UI.LoginView", true), "Scripts/Game/UI/LoginView.txt");
  EXPECT_EQ(Common::Utils::FallbackKeyOfModule("Configs.Data"), "Assets/Configs/Data.txt");
}

TEST_F(ScriptHost, PreloadOverThreeFramesThenMainRuns) {
  ScriptFiles files = {{"Assets/Scripts/Game/A.txt", "return 'a'"},
                       {"Assets/Scripts/Game/B.txt", "return 'b'"},
                       {"Assets/Scripts/Game/C.txt", "return 'c'"},
                       {"Assets/Scripts/Main.txt", kRecordingMain}};
  // Done by hand instead of through Restart, because the test checks the state and the progress
  // between the single frames.
  manager->RestartLua();
  EXPECT_EQ(manager->state(), State::Preloading);
  eng.Step();
  ASSERT_TRUE(pending);
  EXPECT_EQ(requestedKey, "Assets/Res/Text/Default/Lang.txt");
  EXPECT_EQ(requestOwner, manager);
  // The callback unpacks the bundle right away, so progress reaches 10 before another engine step
  // is made.
  pending(Bytes(files));
  EXPECT_EQ(progress, std::vector<float>{10});  // unpacked in the first step
  eng.Step();
  EXPECT_EQ(progress, (std::vector<float>{10, 20}));  // parsed in the second
  EXPECT_FALSE(manager->bInitCompleted);
  eng.Step();
  // The last phase spreads 20 points over the files: with four files each adds 5, from 20 up to
  // 40.
  EXPECT_EQ(progress, (std::vector<float>{10, 20, 25, 30, 35, 40}));  // every file in the third
  EXPECT_TRUE(manager->bInitCompleted);
  EXPECT_EQ(manager->state(), State::Running);
  EXPECT_EQ(manager->m_total, 4);
  EXPECT_EQ(manager->m_current, 4);
  EXPECT_TRUE(Logged("preload lua file 4 successed, 0 failed!"));
  EXPECT_TRUE(Logged("Check Lua Txt :  package.loaded['Game.A'] = nil"));
  // The track link joins event name and properties with a space, so this one string checks both.
  EXPECT_EQ(tracked, std::vector<std::string>{"db_init {\"init_step\":5}"});
  EXPECT_EQ(unloaded, std::vector<engine::Object*>{manager});  // the bundle is released
  EXPECT_EQ(LuaManager::m_dictLuaCache.size(), 4u);

  for (int i = 0; i < 3; ++i) eng.Step();
  auto calls = Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "Awake");
  // Several frames have run by now, yet Init is called once while Update repeats.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Init"), 1);
  EXPECT_GE(std::count(calls.begin(), calls.end(), "Update"), 3);
  EXPECT_EQ(Eval("math.abs(lastDt - 1/60) < 1e-6"), "true");
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(ScriptHost, RequireServesBothConventionsAndFallsThrough) {
  Restart(ScriptFiles{{"Assets/Scripts/Game/UI/LoginView.txt", "loads = (loads or 0) + 1 return 'login'"},
                      {"Assets/Configs/Data.txt", "dataLoads = (dataLoads or 0) + 1 return 'data'"},
                      {"Assets/Scripts/Main.txt", "function Awake() end"}});
  EXPECT_EQ(Eval("require('Game.UI.LoginView')"), "login");
  // The primary key Assets/Scripts/Configs/Data.txt is not in the bundle, so the loader goes on to
  // Assets/Configs/Data.txt.
  EXPECT_EQ(Eval("require('Configs.Data')"), "data");  // the second lookup
  ASSERT_NE(manager->CustomLoader("Game.UI.LoginView"), nullptr);
  // A miss returns null instead of raising, which lets require go on to the searchers that Lua
  // itself provides.
  EXPECT_EQ(manager->CustomLoader("Nowhere"), nullptr);
  // Not cached: the runtime's own searchers still answer, and their message says where we looked.
  EXPECT_EQ(Eval("(function() package.preload['Other'] = function() return 'other' end return require('Other') end)()"),
            "other");
  EXPECT_NE(Eval("select(2, pcall(require, 'Missing.Module'))").find("no script cached for module 'Missing.Module'"),
            std::string::npos);

  // A restart unloads each file's module: LoginView runs again, Configs.Data (unloaded as "Data") does not.
  Restart(ScriptFiles{{"Assets/Scripts/Game/UI/LoginView.txt", "loads = (loads or 0) + 1 return 'login'"},
                      {"Assets/Configs/Data.txt", "dataLoads = (dataLoads or 0) + 1 return 'data'"},
                      {"Assets/Scripts/Main.txt", "function Awake() end"}});
  // The results are ignored. These calls matter for the counters, which rise only when a module's
  // text really runs again.
  Eval("require('Game.UI.LoginView')");
  Eval("require('Configs.Data')");
  EXPECT_EQ(Eval("loads"), "2");
  // The key Assets/Configs/Data.txt maps to module Data, so package.loaded['Configs.Data']
  // survives the restart and require returns the old value without running the file.
  EXPECT_EQ(Eval("dataLoads"), "1");
  // The cache comes before files on the module path.
  hearth::test::TempDir dir;
  hearth::test::WriteFile(dir.path() / "Game/UI/LoginView.lua", "return 'from a file'");
  // The folder goes to the front of package.path, and the loaded entry is cleared so that require
  // has to search again. Both sources could now answer, so the result shows which one is asked
  // first.
  Run("package.path = '" + dir.str() + "/?.lua;' .. package.path package.loaded['Game.UI.LoginView'] = nil");
  EXPECT_EQ(Eval("require('Game.UI.LoginView')"), "login");
}

TEST_F(ScriptHost, PreLayoutKeys) {
  Restart(ScriptFiles{{"Scripts/Game/UI/LoginView.txt", "return 'pre'"},
                      {"Scripts/Main.txt", "function Awake() viaMain = require('Game.UI.LoginView') end"}},
          true);
  EXPECT_TRUE(LuaManager::m_isPreLoadMode);
  EXPECT_EQ(manager->state(), State::Running);
  // Awake itself required the module, so the pre-layout keys were already in force while the
  // scripts started.
  EXPECT_EQ(Eval("viaMain"), "pre");
  // In normal mode the same keys no longer serve the module.
  manager->RestartLua();
  // The mode changes inside RestartLua, before a step is made or a new bundle arrives.
  EXPECT_FALSE(LuaManager::m_isPreLoadMode);
  // The lookup now tries Assets/Scripts/Game/UI/LoginView.txt and then
  // Assets/Game/UI/LoginView.txt, and the pre-layout bundle held neither.
  EXPECT_EQ(manager->CustomLoader("Game.UI.LoginView"), nullptr);
}

TEST_F(ScriptHost, RestartKeepsTheStateAndRunsOnlyAwakeAgain) {
  ScriptFiles files = {{"Assets/Scripts/Main.txt", kRecordingMain}};
  Restart(files);
  eng.Step();
  lua_State* before = manager->LuaEnv()->state();
  // A global that no script in the bundle sets, so finding it later proves that the Lua state was
  // not rebuilt.
  Run("survivor = 'kept'");
  manager->ReStartGame();
  Restart(files);
  eng.Step();
  EXPECT_EQ(manager->LuaEnv()->state(), before);  // the same Lua state
  EXPECT_EQ(Eval("survivor"), "kept");
  // Main starts with calls = calls or {}, so the list keeps growing over the restarts and the
  // counts cover all three starts.
  auto calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Awake"), 3);  // first start, ReStartGame, restart
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Init"), 1);
}

TEST_F(ScriptHost, GlobalsAreReadOncePerMain) {
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt",
                       "calls = {} function Awake() end function Late() function Pause(p) calls[#calls+1] = 'late' end end"}});
  Run("Late()");  // Pause defined after Main returned
  // The global Pause exists now, but the host took its functions when Main ran, so this call finds
  // nothing to run.
  LuaManager::InjectPause(true);
  EXPECT_TRUE(Calls().empty());
  // Main does not define Pause itself. The function left behind by Late is still a global of the
  // same Lua state, so the new read picks it up.
  manager->ReloadMain();  // read again: now seen
  Run("Late()");
  manager->ReloadMain();
  LuaManager::InjectPause(true);
  LuaManager::InjectPause(false);
  // Main resets calls on each reload, so the list holds just the two pauses after the last one.
  // The function ignores its argument and notes late for both true and false.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"late", "late"}));
}

TEST_F(ScriptHost, LifecycleAtTheEngineMoments) {
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt", kRecordingMain}});
  LuaManager::InjectPause(true);
  LuaManager::InjectPause(false);
  eng.NotifyQuit();
  auto calls = Calls();
  ASSERT_GE(calls.size(), 3u);
  // Earlier entries depend on how many frames ran, so only the last three are compared.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()), (std::vector<std::string>{"Pause", "Resume", "Quit"}));
  // Disabling the component calls Destory.
  manager->SetEnabled(false);
  EXPECT_EQ(Calls().back(), "Destory");
}

TEST_F(ScriptHost, ErrorsInMainAreLoggedAndStopTheStart) {
  struct Case {
    const char* name;
    ScriptFiles files;
    const char* message;
  };
  // The rows cover the places where a start can break: Main's own text, its Awake, a required
  // module that raises or does not compile, and a bundle without Main.
  const Case cases[] = {
      {"Main raises", {{"Assets/Scripts/Main.txt", "error('main broke')"}}, "main broke"},
      {"Awake raises", {{"Assets/Scripts/Main.txt", "function Awake() error('awake broke') end"}}, "awake broke"},
      {"module raises while loading",
       {{"Assets/Scripts/Bad.txt", "error('module broke')"}, {"Assets/Scripts/Main.txt", "require('Bad')"}},
       "module broke"},
      {"module does not compile",
       {{"Assets/Scripts/Bad.txt", "this is not lua"}, {"Assets/Scripts/Main.txt", "require('Bad')"}},
       "Bad.txt:1:"},
      {"no Main", {{"Assets/Scripts/Other.txt", "return 1"}}, "module 'Main' not found"},
  };
  for (const auto& c : cases) {
    // The rows share one manager and one log, so the records are cleared to judge each row by its
    // own errors.
    log.Clear();
    unloaded.clear();
    Restart(c.files);
    // Extra frames after the failure show that the manager stays in FailedStart and does not slip
    // into Running.
    for (int i = 0; i < 3; ++i) eng.Step();
    EXPECT_EQ(manager->state(), State::FailedStart) << c.name;
    EXPECT_FALSE(manager->bInitCompleted) << c.name;
    EXPECT_TRUE(unloaded.empty()) << c.name << ": the bundle stays loaded";
    ASSERT_FALSE(log.Errors().empty()) << c.name;
    const std::string line = log.Errors().front();
    // rfind with start position 0 can match only at the beginning, so this checks that the line
    // starts with the prefix.
    EXPECT_EQ(line.rfind("Lua exception : ", 0), 0u) << line;
    EXPECT_NE(line.find(c.message), std::string::npos) << c.name << ": " << line;
    EXPECT_NE(line.find("\n stack traceback:"), std::string::npos) << c.name << ": " << line;
  }
  // A good bundle afterwards starts, and Init (never run so far) runs once.
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt", kRecordingMain}});
  eng.Step();
  EXPECT_EQ(manager->state(), State::Running);
  auto calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Init"), 1);
}

TEST_F(ScriptHost, ErrorsAfterAGoodStartPassOnButKeepInitCompleted) {
  // The same Main succeeds at first and raises once failNext is set, so the second start fails
  // without a new bundle.
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt", "if failNext then error('second start broke') end function Awake() end"}});
  ASSERT_TRUE(manager->bInitCompleted);
  Run("failNext = true");
  log.Clear();
  // The error is both logged and thrown to the C++ caller, while the flag from the good start
  // stays true.
  EXPECT_THROW(manager->ReStartGame(), Common::Utils::LuaException);
  EXPECT_TRUE(manager->bInitCompleted);
  ASSERT_EQ(log.Errors().size(), 1u);
  // From a script the error reaches the caller.
  EXPECT_NE(Eval("select(2, pcall(function() Common.Utils.LuaManager.Instance:ReloadMain() end))").find("second start broke"),
            std::string::npos);
}

TEST_F(ScriptHost, BadBundlesAreLoggedAndLeaveTheHostRunning) {
  // The bytes ff and fe cannot occur in UTF-8. The rest is well-formed JSON, so the encoding is
  // the one thing wrong with this text.
  std::string notUtf8 = "{\"Assets/Scripts/Main.txt\": \"\xff\xfe\"}";
  Common::Utils::Bytes raw(notUtf8.begin(), notUtf8.end());
  auto packedNotUtf8 = LZMASDK::CompressMemoryLZMA(raw);
  // Compresses raw text without going through PackScriptBundle, so the container is valid and the
  // fault lies in its content.
  auto pack = [](std::string text) {
    Common::Utils::Bytes b(text.begin(), text.end());
    auto p = LZMASDK::CompressMemoryLZMA(b);
    return std::string(p.begin(), p.end());
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"not a container", "plain text, not packed", "not a valid packed container"},
      {"truncated", pack("{\"a\": \"b\"}").substr(0, 16), "not a valid packed container"},
      {"not UTF-8", std::string(packedNotUtf8.begin(), packedNotUtf8.end()), "not UTF-8"},
      {"not JSON", pack("{\"a\": "), "not a JSON object of texts"},
      {"an array", pack("[\"a\"]"), "not a JSON object of texts"},
      {"a number value", pack("{\"Assets/Scripts/Main.txt\": 5}"), "\"Assets/Scripts/Main.txt\" is a number"},
      {"a nested object", pack("{\"a\": {}}"), "is an object"},
  };
  for (const auto& c : cases) {
    log.Clear();
    unloaded.clear();
    Restart(c.bytes);
    EXPECT_EQ(manager->state(), State::FailedStart) << c.name;
    // One bad bundle gives exactly one error, even though Restart goes on stepping after the
    // failure.
    ASSERT_EQ(log.Errors().size(), 1u) << c.name;
    EXPECT_EQ(log.Errors()[0].rfind("Lua exception : ", 0), 0u) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find(c.message), std::string::npos) << c.name << ": " << log.Errors()[0];
    EXPECT_TRUE(unloaded.empty());
  }
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt", "function Awake() end"}});
  EXPECT_EQ(manager->state(), State::Running);
}

TEST_F(ScriptHost, ProgressMovesInFractions) {
  Restart(ScriptFiles{{"Assets/Scripts/A.txt", ""}, {"Assets/Scripts/B.txt", ""}, {"Assets/Scripts/Main.txt", ""}});
  // Two entries for unpacking and parsing, then one for each of the three files.
  ASSERT_EQ(progress.size(), 5u);
  // With three files the step is 20/3, so the values are about 26.67, 33.33 and 40. Whole-number
  // division would give 26 here.
  EXPECT_FLOAT_EQ(progress[2], 20.0f + 20.0f / 3.0f);
  EXPECT_FLOAT_EQ(progress[3], 20.0f + 40.0f / 3.0f);
  EXPECT_FLOAT_EQ(progress[4], 40.0f);
}

TEST_F(ScriptHost, EmptyBundleNeverRunsMain) {
  Restart(ScriptFiles{});
  eng.Step();
  // With no files there is no progress beyond 20, Main does not run and the bundle is not
  // released.
  EXPECT_EQ(manager->m_total, 0);
  EXPECT_FALSE(manager->bInitCompleted);
  EXPECT_TRUE(unloaded.empty());
  EXPECT_EQ(progress, (std::vector<float>{10, 20}));
}

TEST_F(ScriptHost, AMissingBundleDoesNotStartTheScripts) {
  log.Clear();
  manager->RestartLua();
  eng.Step();
  // Restart takes a string and cannot pass nullopt, so the steps are written out here.
  pending(std::nullopt);
  eng.Step();
  EXPECT_EQ(manager->state(), State::FailedStart);
  ASSERT_EQ(log.Errors().size(), 1u);
  // The error names the requested asset, which tells a maintainer what failed to load.
  EXPECT_NE(log.Errors()[0].find("Assets/Res/Text/Default/Lang.txt"), std::string::npos);
}

TEST_F(ScriptHost, ANewerRestartSupersedesOneInProgress) {
  manager->RestartLua();
  eng.Step();
  auto first = std::move(pending);
  // The first bundle is delivered and unpacked, but no step follows, so its Main has not run when
  // the second restart begins.
  first(Bytes({{"Assets/Scripts/Main.txt", "which = 'first' function Awake() end"}}));
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt", "which = 'second' function Awake() end"}});
  for (int i = 0; i < 3; ++i) eng.Step();
  EXPECT_EQ(Eval("which"), "second");
  // Two bundles were delivered but there is one release, which shows that the overtaken preload
  // did not finish as well.
  EXPECT_EQ(unloaded.size(), 1u);
}

TEST_F(ScriptHost, DispatcherGetsTheValuesInOrder) {
  // In Lua .. binds tighter than or, so a number is noted by its kind alone and other values as
  // type:value. Thus 7 gives integer, 2.5 gives float and true gives boolean:true. The count comes
  // from select('#'), which includes nil arguments.
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt", R"(
    got = {}
    function Awake() end
    function SetDispatcher()
      Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(...)
        local n = select('#', ...)
        local parts = {}
        for i = 1, n do local v = select(i, ...) parts[i] = math.type(v) or type(v) .. ':' .. tostring(v) end
        got[#got + 1] = table.concat(parts, ',')
      end)
    end)"}});
  // Dropping an event for lack of a dispatcher counts as success. False is kept for a dispatcher
  // that raises.
  EXPECT_TRUE(manager->DispathcLuaEvent("BEFORE", 1));  // no dispatcher: dropped
  EXPECT_FALSE(manager->HasDispatcher());
  Run("SetDispatcher()");
  EXPECT_TRUE(manager->DispathcLuaEvent("EVENT_NAME", 7, 2.5, true));
  EXPECT_TRUE(manager->DispathcLuaEvent(42));
  EXPECT_EQ(Eval("#got"), "2");
  EXPECT_EQ(Eval("got[1]"), "string:EVENT_NAME,integer,float,boolean:true");
  EXPECT_EQ(Eval("got[2]"), "integer");
  // A restart keeps the dispatcher; scripts dispatch through the same road.
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt", "function Awake() end"}});
  // The second Main sets no dispatcher, so the one seen here was registered before the restart.
  EXPECT_TRUE(manager->HasDispatcher());
  Run("Common.Utils.LuaManager.Instance:DispathcLuaEvent('FROM_SCRIPT', 'x')");
  EXPECT_EQ(Eval("got[3]"), "string:FROM_SCRIPT,string:x");
  // Set and dispatched from a coroutine of the runtime.
  Run("coroutine.wrap(function() Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc("
      "function(n) got[#got + 1] = 'co:' .. n end) end)()");
  // The coroutine that registered the function has already ended, so the stored dispatcher must
  // not depend on it.
  EXPECT_TRUE(manager->DispathcLuaEvent("C"));
  Run("coroutine.wrap(function() Common.Utils.LuaManager.Instance:DispathcLuaEvent('D') end)()");
  // The co: prefix shows that the later registration replaced the first dispatcher instead of
  // being added to it.
  EXPECT_EQ(Eval("got[4] .. ',' .. got[5]"), "co:C,co:D");
  Run("Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(nil)");
  EXPECT_FALSE(manager->HasDispatcher());
}

TEST_F(ScriptHost, ARaisingDispatcherIsLoggedForTheHostAndRaisedForScripts) {
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt",
                       "function Awake() Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc("
                       "function(name) error('dispatch broke: ' .. name) end) end"}});
  log.Clear();
  // A C++ caller gets false and a log line instead of an exception, so a faulty script cannot
  // break the host code that reports an event.
  EXPECT_FALSE(manager->DispathcLuaEvent("HOST_EVENT"));
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Lua exception : "), std::string::npos);
  EXPECT_NE(log.Errors()[0].find("dispatch broke: HOST_EVENT"), std::string::npos);
  // The same failure on a call from Lua comes back as a Lua error, so pcall catches it with the
  // original message.
  EXPECT_NE(Eval("select(2, pcall(function() Common.Utils.LuaManager.Instance:DispathcLuaEvent('S') end))")
                .find("dispatch broke: S"),
            std::string::npos);
  eng.Step();  // the host goes on
  EXPECT_EQ(manager->state(), State::Running);
}

TEST_F(ScriptHost, ChunksAndModuleReloads) {
  Restart(ScriptFiles{{"Assets/Scripts/Util.txt", "reloads = (reloads or 0) + 1"},
                      {"Assets/Scripts/Main.txt", "function Awake() end"}});
  log.Clear();
  manager->SafeDoString("this is not lua");  // logged, swallowed
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Lua exception : "), std::string::npos);
  manager->ReloadModule("Assets/Scripts/Util.txt");
  manager->ReloadModule("Assets/Scripts/Util.txt");
  // Main does not require Util, so the count of 2 comes from the two reloads alone: each one runs
  // the text even though the module was loaded before.
  EXPECT_EQ(Eval("reloads"), "2");
  // ReloadModule takes a bundle key and throws when the cache has no such key. A script gets the
  // same failure as a Lua error.
  EXPECT_THROW(manager->ReloadModule("Assets/Scripts/Nope.txt"), Common::Utils::LuaException);
  EXPECT_NE(Eval("select(2, pcall(function() Common.Utils.LuaManager.Instance:ReloadModule('Nope') end))")
                .find("'Nope' was not present"),
            std::string::npos);
  // A module name cannot break out of the unload text.
  Run("package.loaded[\"a'b\"] = 1");
  // The quote in the name would end a string literal early if the name were pasted into the Lua
  // text as it is.
  manager->UnloadModule("a'b");
  EXPECT_EQ(Eval("package.loaded[\"a'b\"]"), "nil");
  // Still just the error from SafeDoString: the failed reloads went to their callers without a log
  // entry, and the unload ran without one.
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_FALSE(manager->VerifyLuaMD5("anything"));
}

TEST_F(ScriptHost, DisposeEndsTheRuntimeSafely) {
  Restart(ScriptFiles{{"Assets/Scripts/Main.txt",
                       "function Awake() Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc("
                       "function() Common.Utils.LuaManager.Instance:Dispose() end) end"}});
  // Disposed from inside a dispatch: the runtime closes once the call has returned.
  EXPECT_TRUE(manager->DispathcLuaEvent("BYE"));
  // Dispose was requested while Lua was still running on this state, yet the teardown is complete
  // by the time the host's call returns.
  EXPECT_EQ(manager->state(), State::Disposed);
  EXPECT_EQ(manager->LuaEnv(), nullptr);
  log.Clear();
  manager->SafeDoString("x = 1");
  manager->RestartLua();
  EXPECT_TRUE(manager->DispathcLuaEvent("AFTER"));  // dropped
  // The three calls after disposal leave two errors and throw nothing, and the dropped event still
  // counts as success.
  EXPECT_EQ(log.Errors().size(), 2u);
  // The engine must still be able to run a frame after the runtime is gone.
  eng.Step();
}

}  // namespace
