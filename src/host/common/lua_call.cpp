#include "host/common/lua_call.h"

#include "engine/lua/runtime.h"

namespace Common::Utils {
namespace {

// Keeps the traceback of the failing frame beside the message: the message becomes { message, traceback }.
int Traceback(lua_State* L) {
  engine::lua::PushMessageAndTraceback(L);
  return 2;
}

}  // namespace

int LuaErrorHandler(lua_State* L) {
  Traceback(L);
  lua_createtable(L, 2, 0);
  lua_insert(L, -3);
  lua_rawseti(L, -3, 2);
  lua_rawseti(L, -2, 1);
  return 1;
}

namespace {

LuaFailure TakeFailure(lua_State* L) {
  LuaFailure f;
  if (lua_type(L, -1) == LUA_TTABLE) {
    lua_rawgeti(L, -1, 1);
    lua_rawgeti(L, -2, 2);
    f.message = lua_tostring(L, -2) ? lua_tostring(L, -2) : "error";
    f.traceback = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
  } else {
    // Memory errors and errors in the handler arrive without a traceback.
    f.message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
  }
  lua_pop(L, 1);
  return f;
}

}  // namespace

std::optional<LuaFailure> CallProtected(lua_State* L, int nargs) {
  const int fn = lua_gettop(L) - nargs;
  lua_pushcfunction(L, LuaErrorHandler);
  lua_insert(L, fn);
  const int status = lua_pcall(L, nargs, 0, fn);
  std::optional<LuaFailure> failure;
  if (status != LUA_OK) failure = TakeFailure(L);
  lua_remove(L, fn);
  return failure;
}

LuaFailure TakeFailureAbove(lua_State* L, int handler) {
  LuaFailure failure = TakeFailure(L);
  lua_settop(L, handler - 1);
  return failure;
}

std::optional<LuaFailure> RunChunk(lua_State* L, std::string_view code, const char* chunkName) {
  std::string name = std::string("@") + chunkName;
  if (luaL_loadbuffer(L, code.data(), code.size(), name.c_str()) != LUA_OK) return TakeFailure(L);
  return CallProtected(L, 0);
}

void LogLuaFailure(const LuaFailure& failure) { engine::lua::Runtime::LogError(failure.message, failure.traceback); }

}  // namespace Common::Utils
