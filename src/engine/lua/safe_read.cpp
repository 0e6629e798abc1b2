#include "engine/lua/value.h"

namespace engine::lua {
namespace {

// Runs inside lua_pcall, so an error raised by __tostring unwinds only Lua's own frames.
int ToStringProtected(lua_State* L) {
  luaL_tolstring(L, 1, nullptr);
  return 1;
}

}  // namespace

bool TextOf(lua_State* L, int i, std::string& out) {
  i = lua_absindex(L, i);
  const int t = lua_type(L, i);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    lua_pushvalue(L, i);  // converting a copy keeps a number key intact for lua_next
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    out.assign(s, n);
    lua_pop(L, 1);
    return true;
  }
  if (!lua_checkstack(L, 2)) return false;
  lua_pushcfunction(L, &ToStringProtected);
  lua_pushvalue(L, i);
  if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
    lua_pop(L, 1);
    out.clear();
    return false;
  }
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  out.assign(s, n);
  lua_pop(L, 1);
  return true;
}

int RawField(lua_State* L, int i, const char* key) {
  i = lua_absindex(L, i);
  lua_pushstring(L, key);
  return lua_rawget(L, i);
}

}  // namespace engine::lua
