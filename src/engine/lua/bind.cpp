/*
 * Builds the error messages that the generated call code hands back to scripts, and turns C++ type
 * names into dotted ones. The error functions leave their message on top of the Lua stack and
 * return -1 instead of raising, so the calling C++ frames can unwind normally first. TypeName is
 * independent of them and needs no Lua state.
 */
#include "engine/lua/bind.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine::lua {

int ArgumentError(lua_State* L, int index, const char* expected) {
  lua_Debug ar;
  const char* fname = "?";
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
  lua_pushfstring(L, "no form of '%s' takes these %d arguments", fname, lua_gettop(L));
  return -1;
}

std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates its result with malloc, so it is released here after the copy into
  // name; on failure it is null, which free accepts.
  std::free(demangled);
  std::string dotted;
  dotted.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      dotted.push_back('.');
      ++i;
    } else {
      dotted.push_back(name[i]);
    }
  }
  return dotted;
}

}  // namespace engine::lua
