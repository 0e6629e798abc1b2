#pragma once
// A Lua table an operation writes into, for the Lua faces of the room world and the facade. The table
// stays on the calling script's stack for the length of the call.
#include "engine/lua/value.h"

namespace Game::World {

struct LuaTableArg {
  lua_State* L = nullptr;
  int index = 0;
};

}  // namespace Game::World

namespace engine::lua {

template <>
struct Value<Game::World::LuaTableArg> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static Game::World::LuaTableArg Get(lua_State* L, int i, ArgError& e) {
    if (lua_type(L, i) != LUA_TTABLE) {
      e.Fail("table");
      return {};
    }
    return {L, lua_absindex(L, i)};
  }
};

}  // namespace engine::lua
