#pragma once
// A bare Lua state with the standard libraries and the native modules, for module tests.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "engine/lua/native_modules.h"

namespace hearth::test {

class LuaStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    engine::lua::RegisterNativeModules(L);
  }
  void TearDown() override { lua_close(L); }

  // Runs a chunk and returns its first result as a string ("nil" when none); the error text, prefixed
  // with "error: ", when it raises.
  std::string Run(const std::string& code) {
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
      out = std::string("error: ") + lua_tostring(L, -1);
    } else {
      size_t len = 0;
      const char* s = luaL_tolstring(L, -1, &len);
      out.assign(s, len);
    }
    lua_settop(L, top);
    return out;
  }

  void SetGlobalBytes(const char* name, const std::string& bytes) {
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_setglobal(L, name);
  }

  lua_State* L = nullptr;
};

// "01 0a ff" -> the bytes.
inline std::string Hex(const std::string& text) {
  std::string out;
  int nibbles = 0, value = 0;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else continue;
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<char>(value));
      nibbles = value = 0;
    }
  }
  return out;
}

inline std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

}  // namespace hearth::test
