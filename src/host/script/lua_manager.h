#pragma once
// The host's one owner of the script runtime: creates it once, preloads every script source from the
// script bundle into memory, serves `require` from there, runs the entry module Main and its lifecycle
// globals at the engine's moments, and carries host events to the scripts' one dispatcher.
#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/core/task.h"
#include "engine/lua/runtime.h"
#include "engine/lua/value.h"
#include "host/common/global_singleton.h"
#include "host/common/lua_call.h"
#include "host/script/script_bundle.h"

namespace Common::Utils {

class LuaManager : public Common::Template::UGlobalSingleton<LuaManager> {
 public:
  enum class State { NoRuntime, Preloading, Running, FailedStart, Disposed };

  // Where the manager meets subsystems built on top of it: the splash view's progress bar, the SDK
  // manager's analytics step events, and the resource manager's load and release of the script bundle
  // under an owner. Each subsystem installs its own when it is created; until then the call is skipped.
  // The bundle goes through the resource manager unless loadBundle and unloadOwner stand in for it.
  struct Links {
    std::function<void(float percent)> splashProgress;
    std::function<void(const std::string& event, const std::string& properties)> track;
    // Loads `key` as a text asset under `owner`, asynchronously and queued; calls back with its bytes,
    // or with nothing when the asset cannot be loaded.
    std::function<void(const std::string& key, engine::Object* owner,
                       std::function<void(std::optional<std::string> bytes)> done)>
        loadBundle;
    std::function<void(engine::Object* owner)> unloadOwner;
    // Told the name of every event handed to the dispatcher (from the host or the scripts), before the
    // call; tools watch the boot with it.
    std::function<void(const char* event)> eventSeen;
  };
  static Links& links();

  // Script cache: file key -> UTF-8 script text. One per process.
  static std::unordered_map<std::string, std::string> m_dictLuaCache;
  static bool m_isPreLoadMode;

  bool bInitCompleted = false;
  int m_total = 0;
  int m_current = 0;
  int m_failed = 0;

  // Engine moments. Init (at creation) connects the host's event sources to DispathcLuaEvent.
  void Init() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // Creates the runtime if there is none: module loader, native modules, empty script cache.
  void InitLuaEnv();
  void RestartLua();
  void RestartPrelayoutLua();
  // One preloaded file: cached, its module unloaded, progress moved on; the last one starts the game.
  void OnLoadedCompleted(const std::string& fileKey, std::string bytes);

  void SafeDoString(const std::string& scriptContent);
  // Runs the cached text of `module` (a cache key); errors, a missing key included, are thrown.
  void ReloadModule(const std::string& module);
  void UnloadModule(const std::string& module);
  // require 'Main', bind the lifecycle globals, call Awake; an error is logged and thrown.
  void LoadMain();
  void ReloadMain();
  void ReStartGame();
  void Dispose();
  // Dispose as a script asks for it: after the call into the runtime that asked has returned.
  void DisposeFromScript();
  bool VerifyLuaMD5(const std::string& filepath) { (void)filepath; return false; }

  // The module loader: the cached bytes of a module, or nothing.
  const std::string* CustomLoader(const std::string& moduleName) const;

  // The dispatcher: the function at `index` of the runtime's stack (nil forgets it).
  void SetDispathcLuaEventFunc(lua_State* L, int index);
  bool HasDispatcher() const { return dispatcherRef_ != LUA_NOREF; }
  // Calls the dispatcher with the values as separate arguments. Without a dispatcher nothing happens.
  // An error of the dispatcher is logged in the host's format and reported as false.
  template <typename... A>
  bool DispathcLuaEvent(const A&... args);

  engine::lua::Runtime* LuaEnv() const { return m_pLuaEnv.get(); }
  // Replaces the runtime; the lifecycle functions and the dispatcher of the old one are forgotten.
  void SetLuaEnv(std::unique_ptr<engine::lua::Runtime> env);
  State state() const { return state_; }

  // Runs a file (hearth exec) in the runtime; false with the error logged.
  bool RunFile(const std::string& path);

  // Host pause and resume, for scripts and tests: what the engine sends when the app loses focus.
  static void InjectPause(bool paused);

 private:
  using Function = std::shared_ptr<engine::lua::FunctionRef>;
  struct EntryGuard;

  engine::Task RequestBundle(unsigned generation);
  engine::Task Preload(std::string bundle, unsigned generation);
  engine::Task InitTask();
  void Restart(bool preLayout);
  void ResetScripts();
  void SetProgress(float percent);
  void LoadBundle(const std::string& key, std::function<void(std::optional<std::string>)> done);
  void ReleaseBundle();
  bool Usable(const char* operation) const;
  Function GlobalFunction(const char* name);
  // Calls a lifecycle function, logging an error.
  void CallLogged(const Function& fn);
  void CallLogged(const Function& fn, double number);
  void CallLogged(const Function& fn, bool flag);
  lua_State* PushDispatcher() {
    if (dispatcherRef_ == LUA_NOREF || disposePending_) return nullptr;
    lua_State* L = m_pLuaEnv->state();
    lua_pushcfunction(L, LuaErrorHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, dispatcherRef_);
    ++entryDepth_;
    return L;
  }
  bool PushDispatcherOnto(lua_State* L);
  bool FinishDispatch(lua_State* L, int nargs) {
    const int handler = lua_gettop(L) - nargs - 1;
    if (nargs > 0 && links().eventSeen && lua_type(L, handler + 2) == LUA_TSTRING)
      links().eventSeen(lua_tostring(L, handler + 2));
    if (lua_pcall(L, nargs, 0, handler) != LUA_OK) return DispatchFailed(L, handler);
    lua_settop(L, handler - 1);
    if (--entryDepth_ == 0 && disposePending_) DisposeNow();
    return true;
  }
  bool DispatchFailed(lua_State* L, int handler);
  friend int DispatchFromScript(lua_State* L);
  friend int SetDispatcherFromScript(lua_State* L);
  void DisposeNow();
  static void ConnectEventSources();

  std::unique_ptr<engine::lua::Runtime> m_pLuaEnv;
  Function m_pInit, m_pUpdate, m_pQuit, m_pDestory, m_pPause;
  // The dispatcher, as a reference in the runtime's registry: the hot path of every host event.
  int dispatcherRef_ = LUA_NOREF;
  State state_ = State::NoRuntime;
  unsigned restartGeneration_ = 0;
  bool initTaskStarted_ = false;
  int entryDepth_ = 0;           // calls into the runtime in progress
  bool disposePending_ = false;  // Dispose asked for from inside a call
};

template <typename... A>
bool LuaManager::DispathcLuaEvent(const A&... args) {
  lua_State* L = PushDispatcher();
  if (!L) return true;
  (engine::lua::Value<std::remove_cv_t<std::decay_t<const A&>>>::Push(L, args), ...);
  return FinishDispatch(L, static_cast<int>(sizeof...(A)));
}

}  // namespace Common::Utils
