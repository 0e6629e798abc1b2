// Fuzz target for the "rapidjson" module: any bytes either fail to decode with a message or decode to
// a value whose sorted encoding decodes and encodes to the same text; the pretty form decodes too.
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/lua/native_modules.h"

namespace {

const char* kScript = R"(
local json = require "rapidjson"
local text = ...
local value, err = json.decode(text)
if value == nil then
  assert(type(err) == "string" and err:find("offset", 1, true), "a decode failure without its position")
  return
end
-- A decoded value may be false, so success is the absence of an error, not a truthy value.
local function decodes(t, what)
  local v, e = json.decode(t)
  assert(e == nil, what .. " does not decode: " .. tostring(e))
  return v
end
local sorted = json.encode(value, {sort_keys = true})
local again = decodes(sorted, "the sorted form")
assert(json.encode(again, {sort_keys = true}) == sorted, "encode of a decode changed the text")
decodes(json.encode(value, {pretty = true}), "the pretty form")
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  engine::lua::RegisterNativeModules(L);
  if (luaL_loadstring(L, kScript) != LUA_OK) std::abort();
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    std::fprintf(stderr, "rapidjson_fuzz: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  lua_close(L);
  return 0;
}
