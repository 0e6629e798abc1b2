#pragma once
// Collects the script events the host dispatches, as "NAME=value" texts (numbers with 4 decimals,
// integers as integers, objects by name), for the room world's tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/script/lua_manager.h"

namespace hearth::test {

class ScriptEvents {
 public:
  ScriptEvents() {
    auto* host = Common::Utils::LuaManager::Instance();
    host->InitLuaEnv();
    L_ = host->LuaEnv()->state();
    const char* code = R"(
      room_events = {}
      Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(name, ...)
        local parts = { tostring(name) }
        for i = 1, select('#', ...) do
          local v = select(i, ...)
          if math.type(v) == 'float' then parts[#parts + 1] = string.format('%.4f', v)
          elseif type(v) == 'userdata' and v.name then parts[#parts + 1] = v.name
          else parts[#parts + 1] = tostring(v) end
        end
        room_events[#room_events + 1] = table.concat(parts, '=')
      end))";
    if (luaL_dostring(L_, code) != LUA_OK) ADD_FAILURE() << lua_tostring(L_, -1);
  }
  // The events since the last call.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    lua_getglobal(L_, "room_events");
    const auto n = lua_rawlen(L_, -1);
    for (lua_Integer i = 1; i <= static_cast<lua_Integer>(n); ++i) {
      lua_rawgeti(L_, -1, i);
      out.emplace_back(lua_tostring(L_, -1));
      lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
    luaL_dostring(L_, "room_events = {}");
    return out;
  }
  lua_State* state() const { return L_; }

 private:
  lua_State* L_ = nullptr;
};

}  // namespace hearth::test
