/*
 * Fills package.preload with a loader for each row of one module table, so nothing is opened until
 * a script requires it. Modules built into the program get their opener directly; the system's C
 * and Lua modules get a closure that carries the row's index and looks for the file when it runs.
 * The folder lists behind that search are built once, on first use, and the first folder holding
 * the file wins. Lua errors can jump past C++ destructors, so the loaders move a found path onto
 * the Lua stack before they raise or call anything.
 */
#include "engine/lua/native_modules.h"

#include <sys/stat.h>

#include <cstring>

#ifndef HEARTH_LUA_CMOD_DIR
#define HEARTH_LUA_CMOD_DIR ""
#endif
#ifndef HEARTH_LUA_LMOD_DIR
#define HEARTH_LUA_LMOD_DIR ""
#endif
#ifndef HEARTH_LIBRARY_ARCH
#define HEARTH_LIBRARY_ARCH ""
#endif

namespace engine::lua {
namespace {

enum class Source { SystemC, SystemLua, Builtin };

// Rows of either system kind need both file and package: the loaders search for the file, and the
// missing-module error prints both. Builtin rows need only the opener.
struct ModuleEntry {
  const char* name;
  Source source;
  const char* file;     // relative to a system module folder; the opener's symbol for C modules
  const char* package;  // the Debian package that installs it
  lua_CFunction builtin;
};

// NativeModuleNames returns the names in this row order. The loaders refer to a row by its index
// here.
const ModuleEntry kModules[] = {
    {"mime.core", Source::SystemC, "mime/core.so", "lua-socket", nullptr},
    {"socket.core", Source::SystemC, "socket/core.so", "lua-socket", nullptr},
    {"socket.unix", Source::SystemC, "socket/unix.so", "lua-socket", nullptr},
    {"socket.serial", Source::SystemC, "socket/serial.so", "lua-socket", nullptr},
    {"socket", Source::SystemLua, "socket.lua", "lua-socket", nullptr},
    {"socket.url", Source::SystemLua, "socket/url.lua", "lua-socket", nullptr},
    {"socket.headers", Source::SystemLua, "socket/headers.lua", "lua-socket", nullptr},
    {"socket.tp", Source::SystemLua, "socket/tp.lua", "lua-socket", nullptr},
    {"socket.http", Source::SystemLua, "socket/http.lua", "lua-socket", nullptr},
    {"socket.ftp", Source::SystemLua, "socket/ftp.lua", "lua-socket", nullptr},
    {"socket.smtp", Source::SystemLua, "socket/smtp.lua", "lua-socket", nullptr},
    {"socket.mbox", Source::SystemLua, "socket/mbox.lua", "lua-socket", nullptr},
    {"ltn12", Source::SystemLua, "ltn12.lua", "lua-socket", nullptr},
    {"mime", Source::SystemLua, "mime.lua", "lua-socket", nullptr},
    {"sproto.core", Source::Builtin, nullptr, nullptr, OpenSprotoCore},
    {"lpeg", Source::SystemC, "lpeg.so", "lua-lpeg", nullptr},
    {"re", Source::SystemLua, "re.lua", "lua-lpeg", nullptr},
    {"rapidjson", Source::Builtin, nullptr, nullptr, OpenRapidjson},
};

// stat follows symbolic links, so a link to a regular file counts, while a folder of that name or
// a path stat cannot resolve gives false.
bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A repeated folder keeps its first position, so it is searched once and as early as it was first
// named. An empty name is dropped, because Find would turn it into a path from the root, such as
// /socket.lua.
void AddUnique(std::vector<std::string>& dirs, const std::string& dir) {
  if (dir.empty()) return;
  for (const auto& d : dirs)
    if (d == dir) return;
  dirs.push_back(dir);
}

// When two folders hold the file, the earlier one wins. An empty string means not found; the
// loaders turn it into nil on the Lua stack.
std::string Find(const std::vector<std::string>& dirs, const std::string& relativePath) {
  for (const auto& d : dirs) {
    std::string path = d + "/" + relativePath;
    if (IsFile(path)) return path;
  }
  return {};
}

// Works only inside the closures made by RegisterNativeModules, whose first upvalue is the row
// index.
const ModuleEntry& EntryAt(lua_State* L) {
  return kModules[lua_tointeger(L, lua_upvalueindex(1))];
}

// dirs refers to one of the static folder lists, so no vector is left undestroyed when luaL_error
// jumps away.
[[noreturn]] void RaiseMissing(lua_State* L, const ModuleEntry& e, const std::vector<std::string>& dirs) {
  // The folder list is built on the Lua stack: nothing of C++ may be alive when the error unwinds.
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (i) luaL_addstring(&b, ", ");
    luaL_addlstring(&b, dirs[i].data(), dirs[i].size());
  }
  luaL_pushresult(&b);
  luaL_error(L,
             "module '%s' needs the system package %s, which is not installed (no %s in %s); "
             "install it with: apt-get install %s",
             e.name, e.package, e.file, lua_tostring(L, -1), e.package);
  __builtin_unreachable();
}

// "mime.core" -> "luaopen_mime_core"
void PushOpenerSymbol(lua_State* L, const char* name) {
  lua_pushstring(L, "luaopen_");
  lua_pushstring(L, name);
  // luaL_gsub pushes the changed copy above the original name, so the original is removed next and
  // only "luaopen_" and "mime_core" are left to join.
  luaL_gsub(L, lua_tostring(L, -1), ".", "_");
  lua_remove(L, -2);
  lua_concat(L, 2);
}

// Preload entry of a system C module: loads it through the standard package.loadlib (captured at
// registration as upvalue 2), so the library is closed with the state like any required C module.
int LoadSystemC(lua_State* L) {
  const ModuleEntry& e = EntryAt(L);
  // Copy the path onto the Lua stack before raising anything: no C++ object may be skipped by an error.
  {
    std::string path = FindSystemLuaModule(e.file);
    if (path.empty()) lua_pushnil(L);
    else lua_pushlstring(L, path.data(), path.size());
  }
  if (lua_isnil(L, -1)) RaiseMissing(L, e, SystemLuaCDirs());
  int pathIndex = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushvalue(L, pathIndex);
  PushOpenerSymbol(L, e.name);
  // loadlib gives the opener on success, or nil and a message on failure. Asking for two results
  // puts either outcome at fixed places, -2 and -1.
  lua_call(L, 2, 2);
  if (lua_isnil(L, -2))
    return luaL_error(L, "module '%s': cannot load %s: %s", e.name, lua_tostring(L, pathIndex),
                      lua_tostring(L, -1));
  lua_pop(L, 1);
  // The opener receives the module name and the file path, the same two arguments that require
  // passes on from its file searchers.
  lua_pushstring(L, e.name);
  lua_pushvalue(L, pathIndex);
  lua_call(L, 2, 1);
  return 1;
}

// Preload entry of a system Lua module: runs the installed file as the file searcher would.
int LoadSystemLua(lua_State* L) {
  const ModuleEntry& e = EntryAt(L);
  {
    std::string path = FindSystemLuaModule(e.file);
    if (path.empty()) lua_pushnil(L);
    else lua_pushlstring(L, path.data(), path.size());
  }
  if (lua_isnil(L, -1)) RaiseMissing(L, e, SystemLuaDirs());
  int pathIndex = lua_gettop(L);
  // Mode "t" accepts source text only; a precompiled chunk is refused and ends in the error below.
  if (luaL_loadfilex(L, lua_tostring(L, pathIndex), "t") != LUA_OK)
    return luaL_error(L, "module '%s': cannot load %s: %s", e.name, lua_tostring(L, pathIndex),
                      lua_tostring(L, -1));
  lua_pushstring(L, e.name);
  lua_pushvalue(L, pathIndex);
  lua_call(L, 2, 1);
  return 1;
}

}  // namespace

// Built on the first call and kept for the process. An empty architecture name falls back to
// x86_64-linux-gnu, which gives /usr/lib/x86_64-linux-gnu/lua/5.3.
const std::vector<std::string>& SystemLuaCDirs() {
  static const std::vector<std::string> dirs = [] {
    std::vector<std::string> d;
    AddUnique(d, HEARTH_LUA_CMOD_DIR);
    const std::string arch = std::strlen(HEARTH_LIBRARY_ARCH) > 0 ? HEARTH_LIBRARY_ARCH : "x86_64-linux-gnu";
    AddUnique(d, "/usr/lib/" + arch + "/lua/5.3");
    AddUnique(d, "/usr/local/lib/lua/5.3");
    AddUnique(d, "/usr/lib/lua/5.3");
    return d;
  }();
  return dirs;
}

const std::vector<std::string>& SystemLuaDirs() {
  static const std::vector<std::string> dirs = [] {
    std::vector<std::string> d;
    AddUnique(d, HEARTH_LUA_LMOD_DIR);
    AddUnique(d, "/usr/share/lua/5.3");
    AddUnique(d, "/usr/local/share/lua/5.3");
    return d;
  }();
  return dirs;
}

// The ending picks the folder list: "mime/core.so" has 12 characters and the last 3, from position
// 9, are ".so", so the C folders are searched. Any other name goes to the Lua folders.
std::string FindSystemLuaModule(const std::string& relativePath) {
  const bool isC = relativePath.size() > 3 && relativePath.compare(relativePath.size() - 3, 3, ".so") == 0;
  return Find(isC ? SystemLuaCDirs() : SystemLuaDirs(), relativePath);
}

const std::vector<std::string>& NativeModuleNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& e : kModules) n.emplace_back(e.name);
    return n;
  }();
  return names;
}

void RegisterNativeModules(lua_State* L) {
  const int top = lua_gettop(L);
  if (lua_getglobal(L, "package") != LUA_TTABLE) {
    lua_settop(L, top);
    return;  // no package library: nothing can require a module anyway
  }
  // Fetched once and shared by the C loaders as an upvalue, so a script that later replaces
  // package.loadlib does not affect them.
  lua_getfield(L, -1, "loadlib");
  const int loadlib = lua_gettop(L);
  if (lua_getfield(L, -2, "preload") != LUA_TTABLE) {
    lua_settop(L, top);
    return;
  }
  const int preload = lua_gettop(L);
  for (size_t i = 0; i < sizeof(kModules) / sizeof(kModules[0]); ++i) {
    const ModuleEntry& e = kModules[i];
    switch (e.source) {
      case Source::Builtin:
        lua_pushcfunction(L, e.builtin);
        break;
      case Source::SystemC:
        // The push order sets the upvalue numbers: the row index is 1, which EntryAt reads, and
        // loadlib is 2.
        lua_pushinteger(L, static_cast<lua_Integer>(i));
        lua_pushvalue(L, loadlib);
        lua_pushcclosure(L, LoadSystemC, 2);
        break;
      case Source::SystemLua:
        lua_pushinteger(L, static_cast<lua_Integer>(i));
        lua_pushcclosure(L, LoadSystemLua, 1);
        break;
    }
    // Overwrites an entry already under this name, so registering twice leaves one loader per
    // module.
    lua_setfield(L, preload, e.name);
  }
  lua_settop(L, top);
}

}  // namespace engine::lua
