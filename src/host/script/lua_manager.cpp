/*
 * Runs the game's scripts from start to disposal. A restart fetches the script bundle, unpacks it
 * over several frames and fills a static code cache; the last file cached loads Main, whose global
 * functions then receive the engine's lifecycle moments. A searcher added to each runtime made
 * here serves `require` from that cache. A generation counter stops the steps of an outdated
 * restart, and an entry depth counts calls into the scripts, so that a disposal requested during
 * one waits for the outermost to finish.
 */
#include "host/script/lua_manager.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/lua/native_modules.h"
#include "host/common/game_define.h"
#include "host/script/lua_module_names.h"

namespace Common::Utils {

// The searcher is a plain C function with no manager at hand, so it reaches the cache and the key
// mode as statics.
std::unordered_map<std::string, std::string> LuaManager::m_dictLuaCache;
bool LuaManager::m_isPreLoadMode = false;

namespace {

// The cached entry serving `name`, and its key; both point into the cache.
const std::pair<const std::string, std::string>* FindModule(const char* name, size_t size) {
  // The key for the current mode is tried first, then the fallback key. The returned pointer is
  // valid only until the cache is emptied or replaced.
  const std::string_view moduleName(name, size);
  auto& cache = LuaManager::m_dictLuaCache;
  auto it = cache.find(PrimaryKeyOfModule(moduleName, LuaManager::m_isPreLoadMode));
  if (it == cache.end()) it = cache.find(FallbackKeyOfModule(moduleName));
  return it == cache.end() ? nullptr : &*it;
}

// package.searchers entry: the compiled module from the cache, or why it is not there.
int CacheSearcher(lua_State* L) {
  size_t size = 0;
  const char* name = luaL_checklstring(L, 1, &size);
  const auto* entry = FindModule(name, size);
  if (!entry) {
    // Returning text instead of a loader tells `require` to try the next searcher; the text
    // becomes part of its error if none succeeds.
    lua_pushfstring(L, "\n\tno script cached for module '%s'", name);
    return 1;
  }
  // The '@' makes Lua treat the key as a file name in messages, and GetCurrentClassName depends on
  // it. The string stays on the stack so that its pointer remains valid during the load.
  lua_pushfstring(L, "@%s", entry->first.c_str());
  const int status = luaL_loadbuffer(L, entry->second.data(), entry->second.size(), lua_tostring(L, -1));
  if (status != LUA_OK) {
    // The traceback lands above the load error, hence -2 for the message and -1 for the trace.
    // Popping the trace leaves the error on top for lua_error, and the failure object is already
    // destroyed, so the jump skips no destructor.
    luaL_traceback(L, L, nullptr, 1);
    LogLuaFailure({lua_tostring(L, -2) ? lua_tostring(L, -2) : "error", lua_tostring(L, -1)});
    lua_pop(L, 1);
    return lua_error(L);
  }
  // The key is the second result, which `require` hands to the loader as its extra argument.
  lua_pushstring(L, entry->first.c_str());
  return 2;
}

// After the runtime's preload searcher, before its file searchers.
void AddCacheSearcher(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, -1));
  // Moves from the end so that no entry is overwritten before it is copied: with four searchers, 4
  // goes to 5, 3 to 4 and 2 to 3, which frees slot 2.
  for (lua_Integer i = n; i >= 2; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  lua_pushcfunction(L, CacheSearcher);
  lua_rawseti(L, -2, 2);
  lua_pop(L, 2);
}

// A module name as the text of a Lua string between single quotes.
std::string QuotedForLua(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A backslash or quote gets its prefix here and is itself added by the last branch, so it's
    // becomes it\'s and cannot end the literal early.
    if (c == '\\' || c == '\'') out += '\\';
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\0') out += "\\0";
    else out += c;
  }
  return out;
}

}  // namespace

// Marks one call into the scripts. If Update runs a script that calls SafeDoString, the depth goes
// 1, 2, 1, 0, and a disposal requested in between happens at 0. The Lua state must not be used
// once the outermost guard has gone.
struct LuaManager::EntryGuard {
  explicit EntryGuard(LuaManager* m) : manager(m) { ++manager->entryDepth_; }
  ~EntryGuard() {
    if (--manager->entryDepth_ == 0 && manager->disposePending_) manager->DisposeNow();
  }
  EntryGuard(const EntryGuard&) = delete;
  EntryGuard& operator=(const EntryGuard&) = delete;
  LuaManager* manager;
};

// Created on first use and shared by all managers; a callback left unset is skipped by its
// callers.
LuaManager::Links& LuaManager::links() {
  static Links links;
  return links;
}

// ---------------------------------------------------------------- engine moments

void LuaManager::Init() { ConnectEventSources(); }

void LuaManager::OnEnable() {
  // Enabling can happen repeatedly, but only the first time starts the task that calls Init.
  if (initTaskStarted_) return;
  initTaskStarted_ = true;
  engine::World::Current().tasks().Start(this, InitTask());
}

engine::Task LuaManager::InitTask() {
  // LoadMain sets the flag after Awake has succeeded, so Init always follows Awake.
  co_await engine::Until{[this] { return bInitCompleted; }};
  CallLogged(m_pInit);
}

void LuaManager::Update() {
  // DisposeFromScript only sets a flag; if no guard was open to act on it, the next frame does so
  // here.
  if (disposePending_ && entryDepth_ == 0) DisposeNow();
  if (m_pUpdate) CallLogged(m_pUpdate, static_cast<double>(engine::Time::frameTime()));
  // Tested again because the update call may have disposed the runtime when its guard closed.
  if (m_pLuaEnv) m_pLuaEnv->Tick();
}

// The script's Destory runs on disabling; OnDestroy drops the stored functions without calling
// them.
void LuaManager::OnDisable() { CallLogged(m_pDestory); }

void LuaManager::OnApplicationQuit() {
  CallLogged(m_pQuit);
  UGlobalSingleton::OnApplicationQuit();
}

void LuaManager::OnApplicationPause(bool paused) { CallLogged(m_pPause, paused); }

void LuaManager::OnDestroy() {
  // The stored functions refer into the runtime, so they are released before it closes.
  ResetScripts();
  m_pPause.reset();
  disposePending_ = false;
  if (m_pLuaEnv) DisposeNow();
}

void LuaManager::InjectPause(bool paused) { engine::World::Current().BroadcastApplicationPause(paused); }

// ---------------------------------------------------------------- runtime and restart

void LuaManager::InitLuaEnv() {
  // A restart keeps an existing runtime, globals included; that is why each reloaded file must
  // also be removed from package.loaded.
  if (m_pLuaEnv || state_ == State::Disposed) return;
  m_pLuaEnv = std::make_unique<engine::lua::Runtime>();
  lua_State* L = m_pLuaEnv->state();
  AddCacheSearcher(L);
  // "mime.core", LuaSocket's Lua-side modules, "sproto.core", "lpeg", "rapidjson", in that order, each
  // opened when first required. Every runtime already has them; registering again only renews them.
  engine::lua::RegisterNativeModules(L);
  m_dictLuaCache = {};
  bInitCompleted = false;
}

// The old functions are released while their runtime still exists. The dispatcher reference is
// just forgotten, since its registry goes with the old runtime. Passing a new runtime after
// disposal returns the state to NoRuntime, which lets the scripts restart.
void LuaManager::SetLuaEnv(std::unique_ptr<engine::lua::Runtime> env) {
  ResetScripts();
  dispatcherRef_ = LUA_NOREF;
  m_pLuaEnv = std::move(env);
  if (!m_pLuaEnv || state_ == State::Disposed) state_ = State::NoRuntime;
  bInitCompleted = false;
}

void LuaManager::RestartLua() { Restart(false); }
void LuaManager::RestartPrelayoutLua() { Restart(true); }

void LuaManager::Restart(bool preLayout) {
  if (state_ == State::Disposed) {
    engine::Log::Error("LuaManager: the scripts cannot restart, the script runtime has been disposed");
    return;
  }
  // Set before loading begins, because the mode decides how file keys and module names map to each
  // other.
  m_isPreLoadMode = preLayout;
  state_ = State::Preloading;
  // Every step of this restart carries the new number. If a second restart raises it from 5 to 6,
  // steps holding 5 end at their next check.
  engine::World::Current().tasks().Start(this, RequestBundle(++restartGeneration_));
}

engine::Task LuaManager::RequestBundle(unsigned generation) {
  const std::string key = Game::GameDefine::ASSET_CODE_RELEASE;
  engine::Ref<LuaManager> self(this);
  try {
    LoadBundle(key, [self, generation, key](std::optional<std::string> bytes) {
      LuaManager* manager = self.get();
      if (!manager || generation != manager->restartGeneration_) return;  // gone, or a newer restart runs
      if (!bytes) {
        engine::Log::ErrorFormat("LuaManager: the script bundle {0} could not be loaded; the scripts do not start", key);
        manager->state_ = State::FailedStart;
        return;
      }
      engine::World::Current().tasks().Start(manager, manager->Preload(std::move(*bytes), generation));
    });
  } catch (const std::exception& e) {
    // Covers a request that throws at once; a load that fails later reaches the callback as an
    // empty optional.
    engine::Log::ErrorFormat("LuaManager: the script bundle {0} could not be requested: {1}", key, e.what());
    state_ = State::FailedStart;
    co_return;
  }
  co_await engine::NextFrame();
}

// The bundle is taken by value because the coroutine outlives its caller's data across frames.
engine::Task LuaManager::Preload(std::string bundle, unsigned generation) {
  auto fail = [this](const std::exception& e) {
    LogLuaFailure({e.what(), ""});
    state_ = State::FailedStart;
  };
  // Step a: a clean manager and a runtime, then the container undone.
  ResetScripts();
  InitLuaEnv();
  Bytes unpacked;
  try {
    unpacked = UnpackScriptBundle({reinterpret_cast<const uint8_t*>(bundle.data()), bundle.size()});
  } catch (const std::exception& e) {
    fail(e);
    co_return;
  }
  // Swapping with an empty string frees the packed bytes now, where clear() could keep the memory
  // for the frames still to come.
  std::string().swap(bundle);
  SetProgress(10);
  co_await engine::NextFrame();
  // A newer restart may have begun during the wait; going on would mix this bundle's files into
  // its cache.
  if (generation != restartGeneration_) co_return;

  // Step b: the file map.
  ScriptFiles files;
  try {
    files = ParseScriptBundle({reinterpret_cast<const char*>(unpacked.data()), unpacked.size()});
  } catch (const std::exception& e) {
    fail(e);
    co_return;
  }
  Bytes().swap(unpacked);
  SetProgress(20);
  co_await engine::NextFrame();
  if (generation != restartGeneration_) co_return;

  // Step c: every file in one frame; the last one starts the game.
  m_total = static_cast<int>(files.size());
  try {
    for (auto& [key, text] : files) {
      OnLoadedCompleted(key, std::move(text));
      // The last file runs Main, which can itself request a restart.
      if (generation != restartGeneration_) co_return;
    }
  } catch (const LuaException&) {
    co_return;  // Main failed: logged; the bundle stays loaded
  }
  co_await engine::NextFrame();
}

// Until LoadMain stores new functions, the lifecycle calls find null ones and do nothing.
void LuaManager::ResetScripts() {
  m_dictLuaCache = {};
  m_total = m_current = 0;
  m_pInit.reset();
  m_pUpdate.reset();
  m_pQuit.reset();
  m_pDestory.reset();
  m_pPause.reset();
}

void LuaManager::OnLoadedCompleted(const std::string& fileKey, std::string bytes) {
  m_current += 1;
  // A key already in the cache keeps its first text, though the file still counts towards the
  // total.
  m_dictLuaCache.try_emplace(fileKey, std::move(bytes));
  // Without this, a later `require` would return the module table left by the previous run instead
  // of running the new code.
  UnloadModule(ModuleNameOfKey(fileKey, m_isPreLoadMode));
  // Covers the range from 20 to 40: file 50 of 200 gives 20 + 20 * 50 / 200 = 25.
  SetProgress(20.0f + 20.0f * static_cast<float>(m_current) / static_cast<float>(m_total));
  if (m_current != m_total) return;
  engine::Log::InfoFormat("preload lua file {0} successed, {1} failed!", m_total, m_failed);
  if (links().track) links().track("db_init", "{\"init_step\":5}");
  ReloadMain();
  ReleaseBundle();
}

void LuaManager::SetProgress(float percent) {
  if (links().splashProgress) links().splashProgress(percent);
}

// ---------------------------------------------------------------- chunks and modules

bool LuaManager::Usable(const char* operation) const {
  // A pending disposal already counts as disposed, so a script that asked for it cannot start more
  // work through these entry points.
  if (state_ == State::Disposed || disposePending_) {
    engine::Log::ErrorFormat("LuaManager.{0}: the script runtime has been disposed", operation);
    return false;
  }
  if (!m_pLuaEnv) {
    engine::Log::ErrorFormat("LuaManager.{0}: there is no script runtime yet; restart the scripts first", operation);
    return false;
  }
  return true;
}

void LuaManager::SafeDoString(const std::string& scriptContent) {
  if (!Usable("SafeDoString")) return;
  // The level is tested first to avoid copying the whole script text for a message that would be
  // dropped.
  if (engine::Log::Passes(engine::LogType::Log)) engine::Log::Info("Check Lua Txt :  " + scriptContent);
  EntryGuard guard(this);
  if (auto failure = RunChunk(m_pLuaEnv->state(), scriptContent, "chunk")) LogLuaFailure(*failure);
}

// Takes the exact cache key, without the mode mapping or fallback, and runs the code directly,
// leaving package.loaded alone. Failures are thrown, unlike in SafeDoString, which logs them.
void LuaManager::ReloadModule(const std::string& module) {
  if (!Usable("ReloadModule")) throw LuaException("the script runtime is not available");
  auto it = m_dictLuaCache.find(module);
  if (it == m_dictLuaCache.end())
    throw LuaException("The given key '" + module + "' was not present in the script cache.");
  EntryGuard guard(this);
  if (auto failure = RunChunk(m_pLuaEnv->state(), it->second, "chunk")) throw LuaException(failure->message);
}

void LuaManager::UnloadModule(const std::string& module) {
  // For Main the chunk reads package.loaded['Main'] = nil; the next `require` then runs the module
  // again.
  SafeDoString("package.loaded['" + QuotedForLua(module) + "'] = nil");
}

const std::string* LuaManager::CustomLoader(const std::string& moduleName) const {
  const auto* entry = FindModule(moduleName.data(), moduleName.size());
  return entry ? &entry->second : nullptr;
}

// ---------------------------------------------------------------- Main and the lifecycle

LuaManager::Function LuaManager::GlobalFunction(const char* name) {
  lua_State* L = m_pLuaEnv->state();
  Function fn;
  // A missing or non-function global yields a null function, which CallLogged skips. One value is
  // pushed in either case, so one is always popped.
  if (lua_getglobal(L, name) == LUA_TFUNCTION) fn = std::make_shared<engine::lua::FunctionRef>(L, -1);
  lua_pop(L, 1);
  return fn;
}

void LuaManager::LoadMain() {
  if (!m_pLuaEnv || state_ == State::Disposed) return;
  EntryGuard guard(this);
  lua_State* L = m_pLuaEnv->state();
  auto failed = [this](const LuaFailure& failure) {
    LogLuaFailure(failure);
    // Once Main has completed on this runtime, a later failure leaves the state unchanged.
    if (!bInitCompleted) state_ = State::FailedStart;
    return LuaException(failure.message);
  };
  if (auto failure = RunChunk(L, "require 'Main'", "chunk")) throw failed(*failure);
  // Awake runs once per load and is kept only locally; the others are stored for later engine
  // moments.
  Function awake = GlobalFunction("Awake");
  m_pInit = GlobalFunction("Init");
  m_pUpdate = GlobalFunction("Update");
  m_pQuit = GlobalFunction("Quit");
  m_pDestory = GlobalFunction("Destory");
  m_pPause = GlobalFunction("Pause");
  if (awake) {
    awake->Push(L);
    if (auto failure = CallProtected(L, 0)) throw failed(*failure);
  }
  bInitCompleted = true;
  state_ = State::Running;
}

void LuaManager::ReloadMain() {
  // If Main stayed in package.loaded, `require` would return it without running it.
  if (m_pLuaEnv) UnloadModule("Main");
  LoadMain();
}

// Runs Main again from the code already cached, without fetching the bundle. Besides Main only
// these two modules are forgotten; the rest keep their loaded state.
void LuaManager::ReStartGame() {
  UnloadModule("LuaDebug");
  UnloadModule("Dispose");
  ReloadMain();
}

void LuaManager::CallLogged(const Function& fn) {
  lua_State* L = nullptr;
  // Push supplies the state to call on. The guard opens only after it succeeds, and script errors
  // are logged rather than thrown into the engine's callbacks.
  if (!fn || !m_pLuaEnv || !fn->Push(L)) return;
  EntryGuard guard(this);
  if (auto failure = CallProtected(L, 0)) LogLuaFailure(*failure);
}

void LuaManager::CallLogged(const Function& fn, double number) {
  lua_State* L = nullptr;
  if (!fn || !m_pLuaEnv || !fn->Push(L)) return;
  EntryGuard guard(this);
  lua_pushnumber(L, number);
  if (auto failure = CallProtected(L, 1)) LogLuaFailure(*failure);
}

void LuaManager::CallLogged(const Function& fn, bool flag) {
  lua_State* L = nullptr;
  if (!fn || !m_pLuaEnv || !fn->Push(L)) return;
  EntryGuard guard(this);
  lua_pushboolean(L, flag);
  if (auto failure = CallProtected(L, 1)) LogLuaFailure(*failure);
}

bool LuaManager::RunFile(const std::string& path) {
  if (!Usable("RunFile")) return false;
  EntryGuard guard(this);
  lua_State* L = m_pLuaEnv->state();
  std::optional<LuaFailure> failure;
  // A load error leaves its message on the stack to be popped here; a loaded chunk is called
  // instead. The result is true only if both loading and running succeed.
  if (luaL_loadfile(L, path.c_str()) != LUA_OK) {
    failure = LuaFailure{lua_tostring(L, -1) ? lua_tostring(L, -1) : "error", ""};
    lua_pop(L, 1);
  } else {
    failure = CallProtected(L, 0);
  }
  if (failure) LogLuaFailure(*failure);
  return !failure;
}

// ---------------------------------------------------------------- the dispatcher

void LuaManager::SetDispathcLuaEventFunc(lua_State* L, int index) {
  if (!m_pLuaEnv || L != m_pLuaEnv->state()) {
    // A coroutine of the runtime: the registry is shared, the stack is not.
    lua_pushvalue(L, index);
    lua_State* M = m_pLuaEnv ? m_pLuaEnv->state() : nullptr;
    if (!M) {
      lua_pop(L, 1);
      return;
    }
    lua_xmove(L, M, 1);
    SetDispathcLuaEventFunc(M, -1);
    lua_pop(M, 1);
    return;
  }
  // Frees the old registry slot first. Passing a value that is not a function therefore just
  // removes the dispatcher.
  if (dispatcherRef_ != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, dispatcherRef_);
  dispatcherRef_ = LUA_NOREF;
  if (lua_type(L, index) == LUA_TFUNCTION) {
    // luaL_ref pops what it stores, so a copy is used and the caller's stack stays as it was.
    lua_pushvalue(L, index);
    dispatcherRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

bool LuaManager::DispatchFailed(lua_State* L, int handler) {
  // The failure is read before the depth drops, since reaching 0 may close the runtime that owns
  // this stack.
  LogLuaFailure(TakeFailureAbove(L, handler));
  if (--entryDepth_ == 0 && disposePending_) DisposeNow();
  return false;
}

// On true the dispatcher is on the stack and the depth is raised without a guard, so the caller
// owes one decrement; DispatchFailed pays it on the error path. On false neither has changed.
bool LuaManager::PushDispatcherOnto(lua_State* L) {
  if (dispatcherRef_ == LUA_NOREF || disposePending_) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, dispatcherRef_);  // the registry is shared by the runtime's coroutines
  ++entryDepth_;
  return true;
}

// ---------------------------------------------------------------- disposal

void LuaManager::Dispose() {
  if (!m_pLuaEnv) return;
  // Closing now would destroy the stack of a script that is still running, so the outermost guard
  // does it later.
  if (entryDepth_ > 0) {
    disposePending_ = true;
    return;
  }
  DisposeNow();
}

void LuaManager::DisposeFromScript() {
  // The script's own call is still on the runtime's stack; close it when that call has returned.
  if (m_pLuaEnv) disposePending_ = true;
}

void LuaManager::DisposeNow() {
  disposePending_ = false;
  ResetScripts();
  dispatcherRef_ = LUA_NOREF;
  // An exception while closing is logged, and the state still becomes Disposed.
  try {
    m_pLuaEnv.reset();
  } catch (const std::exception& e) {
    LogLuaFailure({e.what(), ""});
  }
  state_ = State::Disposed;
}

}  // namespace Common::Utils
