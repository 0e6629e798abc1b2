// ListFromJson and DictFromJson: any text becomes a list or a table for scripts, or an error.
#include <cstdint>
#include <lua.hpp>
#include <string>

#include "engine/lua/value.h"
#include "host/net/serialization.h"

// Reads one text in two forms, as a list and as a dictionary, and pushes each result to Lua. The
// forms have separate try blocks, so a refusal of the first does not skip the second.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One state serves all inputs of the process, so the stack is emptied after each push.
  static lua_State* L = luaL_newstate();
  const std::string text(reinterpret_cast<const char*>(data), size);
  using Common::Template::Serialization;
  try {
    nlohmann::json list = Serialization<nlohmann::json>::FromJson(text).ToList();
    engine::lua::Value<nlohmann::json>::Push(L, list);
    lua_settop(L, 0);
  } catch (const std::exception&) {
  }
  try {
    auto s = Serialization<std::string, nlohmann::json>::FromJson(text);
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [k, v] : s.ToDictionary()) out[k] = v;
    engine::lua::Value<nlohmann::json>::Push(L, out);
    lua_settop(L, 0);
  } catch (const std::exception&) {
  }
  return 0;
}
