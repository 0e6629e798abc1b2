/*
 * Converts between a script's type argument and a ClassInfo pointer, by registry lookup for a
 * string and by the __class entry for a table.
 */
#pragma once
// A type argument: a class table (Engine.UI.Canvas) or a class name ("Canvas", "Engine.UI.Canvas").
#include "engine/lua/value.h"

namespace engine::lua {

struct ClassArg {
  const reflect::ClassInfo* cls = nullptr;
};

template <>
struct Value<ClassArg> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE || lua_type(L, i) == LUA_TSTRING; }
  static ClassArg Get(lua_State* L, int i, ArgError& e) {
    ClassArg a;
    if (lua_type(L, i) == LUA_TSTRING) {
      a.cls = reflect::Registry::Instance().Find(lua_tostring(L, i));
    } else if (lua_type(L, i) == LUA_TTABLE) {
      // An entry that is not a light userdata leaves cls null, so the argument fails below like an
      // unknown name.
      if (RawField(L, i, "__class") == LUA_TLIGHTUSERDATA)
        a.cls = static_cast<const reflect::ClassInfo*>(lua_touserdata(L, -1));
      lua_pop(L, 1);
    }
    if (!a.cls) e.Fail("class table or registered class name");
    return a;
  }
  static void Push(lua_State* L, const ClassArg& a) {
    // A class goes back to the script as its full name, not as its class table.
    if (a.cls) lua_pushstring(L, a.cls->fullName.c_str());
    else lua_pushnil(L);
  }
};

}  // namespace engine::lua
