// rapidjson.decode and rapidjson.encode of a 10 MiB JSON document against the system's lua-cjson, both
// loaded into the same Lua state and fed the same text and the same table.
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "engine/lua/native_modules.h"

namespace {

// Best of five, the two sides taken in turn so that a noisy phase of the shared machine hits both.
constexpr int kRounds = 5;

// Records of the shapes game data has: ids, names, prices, flags, nested owners, number lists,
// free text with non-ASCII letters, the odd null.
std::string MakeDocument(size_t targetBytes) {
  std::mt19937 rng(7);
  const std::string words = hearth::bench::WordsText(1 << 16);
  auto word = [&] {
    size_t at = rng() % (words.size() - 24);
    return words.substr(at, 4 + rng() % 16);
  };
  auto clean = [](std::string s) {
    for (char& c : s)
      if (c == '\n' || c == '"' || c == '\\') c = ' ';
    return s;
  };
  std::string doc = "[";
  for (long id = 1; doc.size() < targetBytes; ++id) {
    if (id > 1) doc += ",";
    doc += "{\"id\":" + std::to_string(id * 7919) + ",\"name\":\"" + clean(word()) + "\"";
    doc += ",\"price\":" + std::to_string(rng() % 100000) + "." + std::to_string(rng() % 100);
    doc += ",\"ratio\":" + std::to_string(static_cast<double>(rng()) / 4294967296.0);
    doc += std::string(",\"active\":") + (rng() % 2 ? "true" : "false");
    doc += ",\"owner\":{\"uid\":" + std::to_string(static_cast<long long>(rng()) * 1000003) + ",\"nick\":\"" +
           clean(word()) + "\",\"level\":" + std::to_string(rng() % 120) + "}";
    doc += ",\"history\":[";
    for (int k = 0, n = 3 + static_cast<int>(rng() % 10); k < n; ++k)
      doc += (k ? "," : "") + std::to_string(static_cast<int>(rng() % 20000) - 10000);
    doc += "],\"tags\":[\"" + clean(word()) + "\",\"" + clean(word()) + "\"]";
    doc += ",\"text\":\"" + clean(word()) + " caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87 " + clean(word()) + "\"";
    doc += rng() % 5 == 0 ? ",\"note\":null}" : ",\"note\":\"" + clean(word()) + "\"}";
  }
  doc += "]";
  return doc;
}

void Check(lua_State* L, int status) {
  if (status != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
}

// Calls global function `fn` on the value at registry ref `arg`; keeps the first result in `result`.
double TimeCall(lua_State* L, const char* fn, int arg, int* result) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_getglobal(L, fn);
  lua_rawgeti(L, LUA_REGISTRYINDEX, arg);
  const auto start = std::chrono::steady_clock::now();
  Check(L, lua_pcall(L, 1, 1, 0));
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (result) {
    luaL_unref(L, LUA_REGISTRYINDEX, *result);
    *result = luaL_ref(L, LUA_REGISTRYINDEX);
  } else {
    lua_pop(L, 1);
  }
  return s;
}

}  // namespace

int main() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  engine::lua::RegisterNativeModules(L);
  const std::string cjsonPath = engine::lua::FindSystemLuaModule("cjson.so");
  if (cjsonPath.empty()) {
    std::fprintf(stderr, "rapidjson_bench: the peer lua-cjson is not installed (apt-get install lua-cjson)\n");
    return 1;
  }
  lua_pushstring(L, cjsonPath.c_str());
  lua_setglobal(L, "CJSON_PATH");
  Check(L, luaL_dostring(L,
                         "local rapidjson = require 'rapidjson'\n"
                         "local cjson = assert(package.loadlib(CJSON_PATH, 'luaopen_cjson'))()\n"
                         "RapidDecode, RapidEncode = rapidjson.decode, rapidjson.encode\n"
                         "CjsonDecode, CjsonEncode = cjson.decode, cjson.encode\n"));

  const std::string doc = MakeDocument(10u << 20);
  lua_pushlstring(L, doc.data(), doc.size());
  const int text = luaL_ref(L, LUA_REGISTRYINDEX);
  int table = LUA_NOREF, ours = LUA_NOREF;

  // Same text for both decoders.
  double peerDecode = 1e300, oursDecode = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    peerDecode = std::min(peerDecode, TimeCall(L, "CjsonDecode", text, &table));
    oursDecode = std::min(oursDecode, TimeCall(L, "RapidDecode", text, &ours));
  }
  // Same table (the peer's decoding, without our object and array marks) for both encoders.
  double peerEncode = 1e300, oursEncode = 1e300;
  size_t peerBytes = 0, oursBytes = 0;
  for (int i = 0; i < kRounds; ++i) {
    int out = LUA_NOREF;
    peerEncode = std::min(peerEncode, TimeCall(L, "CjsonEncode", table, &out));
    lua_rawgeti(L, LUA_REGISTRYINDEX, out);
    peerBytes = lua_rawlen(L, -1);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, out);
    out = LUA_NOREF;
    oursEncode = std::min(oursEncode, TimeCall(L, "RapidEncode", table, &out));
    lua_rawgeti(L, LUA_REGISTRYINDEX, out);
    oursBytes = lua_rawlen(L, -1);
    lua_pop(L, 1);
    luaL_unref(L, LUA_REGISTRYINDEX, out);
  }
  std::printf("document: %zu bytes; encoded: hearth %zu bytes, peer %zu bytes\n", doc.size(), oursBytes, peerBytes);
  hearth::bench::Report("rapidjson.decode vs cjson.decode (10 MiB)", doc.size(), oursDecode, peerDecode);
  hearth::bench::Report("rapidjson.encode vs cjson.encode (10 MiB)", doc.size(), oursEncode, peerEncode);
  std::printf("target: ratio >= 1.00 for both\n");
  lua_close(L);
  return 0;
}
