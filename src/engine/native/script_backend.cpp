#include "engine/native/script_backend.h"

#include <lua.hpp>

#include "engine/core/log.h"
#include "engine/lua/value.h"

namespace engine::native {
namespace {

// The upvalue is the bare pointer bound in Load. It stays valid while scripts run, because the
// object it points to owns the state and closes it in its destructor.
ScriptBackend* Self(lua_State* L) { return static_cast<ScriptBackend*>(lua_touserdata(L, lua_upvalueindex(1))); }

double Delay(lua_State* L, int i) { return lua_isnoneornil(L, i) ? 0 : luaL_checknumber(L, i); }

// native.send(command, message [, delaySeconds])
// Arguments are checked before any C++ object exists, so a Lua error skips no destructor.
int SendFn(lua_State* L) {
  const char* command = luaL_checkstring(L, 1);
  const char* message = luaL_checkstring(L, 2);
  const double delay = Delay(L, 3);
  Self(L)->Send(command, message, delay);
  return 0;
}

// native.reply(message [, delaySeconds]): the usual answer, as "OnAndroidMessage".
int ReplyFn(lua_State* L) {
  const char* message = luaL_checkstring(L, 1);
  const double delay = Delay(L, 2);
  Self(L)->Send("OnAndroidMessage", message, delay);
  return 0;
}

int LogFn(lua_State* L) {
  const char* text = luaL_checkstring(L, 1);
  Log::Info(std::string("native script: ") + text);
  return 0;
}

// Runs as the message handler of lua_pcall, before the stack unwinds, so the trace still shows
// where the error arose. Level 1 leaves this function out of it.
int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  luaL_traceback(L, L, msg ? msg : "(error object is not a string)", 1);
  return 1;
}

}  // namespace

std::unique_ptr<ScriptBackend> ScriptBackend::Load(const std::string& file, std::string& error) {
  // The constructor is private, so make_unique cannot be used. On every early return below, the
  // destructor closes the state.
  std::unique_ptr<ScriptBackend> b(new ScriptBackend());
  b->file_ = file;
  b->L_ = luaL_newstate();
  if (!b->L_) {
    error = "cannot create a Lua state for the native script";
    return nullptr;
  }
  lua_State* L = b->L_;
  luaL_openlibs(L);
  lua_newtable(L);
  const luaL_Reg fns[] = {{"send", SendFn}, {"reply", ReplyFn}, {"log", LogFn}, {nullptr, nullptr}};
  lua_pushlightuserdata(L, b.get());
  // Gives each function a copy of the pointer as upvalue 1 and pops it, leaving the table on top
  // for lua_setglobal.
  luaL_setfuncs(L, fns, 1);
  lua_setglobal(L, "native");
  lua_pushcfunction(L, Traceback);
  if (luaL_loadfile(L, file.c_str()) != LUA_OK) {
    error = std::string("native script: ") + lua_tostring(L, -1);
    return nullptr;
  }
  // The stack holds the traceback function and then the chunk, so -2 names the message handler.
  if (lua_pcall(L, 0, 1, -2) != LUA_OK) {
    error = std::string("native script ") + file + " raised: " + lua_tostring(L, -1);
    return nullptr;
  }
  if (!lua_istable(L, -1)) {
    error = "native script " + file + " must return a table of handlers by method name";
    return nullptr;
  }
  // Pops the table and protects it from collection for as long as the state lives.
  b->handlers_ = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);  // the traceback function
  return b;
}

ScriptBackend::~ScriptBackend() {
  if (L_) lua_close(L_);
}

void ScriptBackend::Send(std::string command, std::string message, double delay) {
  NativeLayer::Post(proxy_, std::move(command), std::move(message), delay);
}

bool ScriptBackend::PushHandler(const char* method) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, handlers_);
  lua_pushstring(L_, method);
  lua_rawget(L_, -2);  // raw: a metamethod that raised here would be outside any protected call
  // The lookup put the value in place of the name, so -2 is the handlers table. A callable table
  // is not a function and counts as no handler.
  lua_remove(L_, -2);
  if (lua_isfunction(L_, -1)) return true;
  lua_pop(L_, 1);
  return false;
}

void ScriptBackend::Init(const std::string& className, std::shared_ptr<MessageProxy> proxy) {
  proxy_ = proxy;
  fallback_.Init(className, std::move(proxy));
  lua_pushcfunction(L_, Traceback);
  if (PushHandler("init")) {
    lua_pushstring(L_, className.c_str());
    // Below the class name and the handler, -3 is the traceback function. An error is logged and
    // does not reach the creator of the object.
    if (lua_pcall(L_, 1, 0, -3) != LUA_OK) {
      Log::Error(std::string("native script init: ") + lua_tostring(L_, -1));
      lua_pop(L_, 1);
    }
  }
  lua_pop(L_, 1);
}

Value ScriptBackend::CallStatic(const std::string& className, const std::string& method, const Args& args) {
  const int base = lua_gettop(L_);
  lua_pushcfunction(L_, Traceback);
  if (!PushHandler(method.c_str())) {
    lua_settop(L_, base);
    return fallback_.CallStatic(className, method, args);
  }
  try {
    for (const auto& a : args) lua::Value<nlohmann::json>::Push(L_, a);
  } catch (const std::exception& e) {
    // An argument scripts cannot hold (nested past the conversion's bound): the call answers nothing.
    Log::Error("native script " + method + ": " + e.what());
    lua_settop(L_, base);
    return Value();
  }
  Value result;
  if (lua_pcall(L_, static_cast<int>(args.size()), 1, base + 1) != LUA_OK) {
    // A script that raises is the script author's fault, not the game's: logged, the call answers nothing.
    Log::Error("native script " + method + ": " + (lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "error"));
  } else if (!lua_isnil(L_, -1)) {
    lua::ArgError e;
    result = lua::Value<nlohmann::json>::Get(L_, -1, e);
    if (e.failed) {
      Log::Error("native script " + method + " returned a value that is not plain data");
      result = nullptr;
    }
  }
  lua_settop(L_, base);
  return result;
}

void ScriptBackend::OnLowMemory() {
  const int base = lua_gettop(L_);
  lua_pushcfunction(L_, Traceback);
  // A script's handler replaces the desktop message, so it has to send one itself if the game
  // should get it.
  if (PushHandler("onLowMemory")) {
    if (lua_pcall(L_, 0, 0, base + 1) != LUA_OK) Log::Error(std::string("native script onLowMemory: ") + lua_tostring(L_, -1));
  } else {
    fallback_.OnLowMemory();
  }
  lua_settop(L_, base);
}

}  // namespace engine::native
