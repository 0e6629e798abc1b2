// Fuzz target for "sproto.core": the input is a schema bundle and a message (a 16-bit big-endian length
// of the bundle first). Packing must round-trip; every type's defaults must encode; a message either
// fails to decode with a Lua error or decodes to a table that encodes and decodes again.
#include <lua.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/lua/modules/sproto_schema.h"
#include "engine/lua/native_modules.h"

namespace {

// C++ splits the input and reads the schema's type names; this script then checks the properties,
// and a failed assert becomes the error that aborts the run. Packing comes first because it needs
// no schema. Unpacked data is a multiple of 8 bytes long, so a 5-byte message must come back with
// 3 zero bytes after it. Only calls that may refuse the input stand in pcall; a re-encode that
// raises an error is a failure.
const char* kScript = R"(
local core = require "sproto.core"
local schema, message, names = ...
local packed = core.pack(message)
local back = core.unpack(packed)
assert(#back % 8 == 0 and back:sub(1, #message) == message and back:sub(#message + 1) == ("\0"):rep(#back - #message),
  "pack and unpack disagree")
local ok, unpacked = pcall(core.unpack, message)
if ok then assert(core.unpack(core.pack(unpacked)) == unpacked, "unpack of a repack") end
local sp = core.newproto(schema)
assert((sp ~= nil) == (names ~= nil), "newproto and the schema reader disagree")
if not sp then return end
for _, name in ipairs(names) do
  local t = assert(core.querytype(sp, name))
  -- A struct's default names its type in "__type", which a schema may also use as a field name.
  local ok, err = pcall(core.encode, t, core.default(t))
  assert(ok or err:find("__type", 1, true), "defaults of " .. name .. " do not encode: " .. tostring(err))
  local ok, value, used = pcall(core.decode, t, message)
  if ok then
    assert(used <= #message, "decode used more bytes than it had")
    local again = core.encode(t, value)
    assert(core.decode(t, again), "a re-encoded message does not decode")
  end
end
core.deleteproto(sp)
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The stated length is capped by the bytes that are there: 10 bytes starting 0x00 0x05 give a
  // 5-byte schema and a 3-byte message, while a stated 500 would give 8 and 0.
  const size_t split = std::min<size_t>(size - 2, (static_cast<size_t>(data[0]) << 8) | data[1]);
  const std::string schema(reinterpret_cast<const char*>(data + 2), split);
  const std::string message(reinterpret_cast<const char*>(data + 2 + split), size - 2 - split);

  // A new state for each input keeps a failure reproducible from that input alone.
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  engine::lua::RegisterNativeModules(L);
  if (luaL_loadstring(L, kScript) != LUA_OK) std::abort();
  lua_pushlstring(L, schema.data(), schema.size());
  lua_pushlstring(L, message.data(), message.size());
  engine::lua::sproto::Schema parsed;
  std::string error;
  // The C++ reader sees the same bytes as newproto. Its names go to the script as a list, or as
  // nil on a refusal, and the script asserts that both agree.
  if (engine::lua::sproto::ParseSchema(reinterpret_cast<const uint8_t*>(schema.data()), schema.size(), parsed, error)) {
    lua_createtable(L, static_cast<int>(parsed.types.size()), 0);
    for (size_t i = 0; i < parsed.types.size(); ++i) {
      lua_pushlstring(L, parsed.types[i].name.data(), parsed.types[i].name.size());
      // Stores and pops the name, which leaves the list on top again; ipairs counts from 1.
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
  } else {
    lua_pushnil(L);
  }
  if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
    std::fprintf(stderr, "sproto_fuzz: %s\n", lua_tostring(L, -1));
    std::abort();
  }
  lua_close(L);
  return 0;
}
