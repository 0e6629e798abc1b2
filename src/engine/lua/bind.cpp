/*
 * Builds the messages for failed script calls: each function leaves one text on the Lua stack and
 * returns -1, the sign for the calling thunk to raise it.
 */
#include "engine/lua/bind.h"


#include <cstdlib>

namespace engine::lua {

int ArgumentError(lua_State* L, int index, const char* expected) {
  lua_Debug ar;
  const char* fname = "?";
  // Level 0 is the running C function. Lua finds its name from the calling code, which is not
  // always possible; then "?" stays.
  if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name) fname = ar.name;
  lua_pushfstring(L, "bad argument #%d to '%s' (%s expected, got %s)", index, fname, expected ? expected : "value",
                  luaL_typename(L, index));
  return -1;
}

int DestroyedError(lua_State* L, const reflect::ClassInfo* cls) {
  lua_pushfstring(L, "the %s has been destroyed but is still being used; test it with Engine.IsNull",
                  cls ? cls->fullName.c_str() : "object");
  return -1;
}

int ExceptionError(lua_State* L, const char* what) {
  lua_pushstring(L, what);
  return -1;
}

int NoOverloadError(lua_State* L) {
  lua_Debug ar;
  const char* fname = "?";
  if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name) fname = ar.name;
  // For a method the count includes the object itself.
  lua_pushfstring(L, "no form of '%s' takes these %d arguments", fname, lua_gettop(L));
  return -1;
}


}  // namespace engine::lua
