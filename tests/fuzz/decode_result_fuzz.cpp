// The JSON step of DecodeResult: a decrypted reply of any bytes becomes the reply envelope or an error,
// and the JSON form scripts receive reaches a Lua state whole or is refused with an exception.
#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/json_depth.h"
#include "engine/lua/value.h"
#include "host/net/server_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // DecodeResult's first step: a reply nested past what scripts take is refused unparsed.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (engine::JsonNestsDeeperThan(text, engine::kScriptJsonDepthLimit)) return 0;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return 0;
  static lua_State* L = luaL_newstate();
  try {
    engine::lua::Value<nlohmann::json>::Push(L, j);
    if (lua_gettop(L) != 1) std::abort();
  } catch (const std::length_error&) {
    if (lua_gettop(L) != 0) std::abort();  // a refused value leaves nothing behind
  }
  lua_settop(L, 0);
  try {
    (void)j.get<ServerData<bool>>();
  } catch (const std::exception&) {
  }
  try {
    (void)j.get<ServerData<nlohmann::json>>();
  } catch (const std::exception&) {
  }
  return 0;
}
