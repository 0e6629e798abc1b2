#pragma once
// The native Lua modules every runtime offers, registered as package.preload entries so that each is
// opened only when a script first requires it by name, whatever package.path and package.cpath say.
//
// Registration order: "mime.core"; LuaSocket's modules ("socket.core", "socket.unix", "socket.serial",
// then the Lua-side "socket", "socket.url", "socket.headers", "socket.tp", "socket.http", "socket.ftp",
// "socket.smtp", "socket.mbox", "ltn12", "mime"); "sproto.core"; "lpeg" and its Lua-side "re";
// "rapidjson". LuaSocket and LPeg are the system's installed modules, loaded from where the system
// put them; a missing package gives a clear error when the module is required, not at registration.
#include <lua.hpp>

#include <string>
#include <vector>

namespace engine::lua {

// Adds every native module to package.preload (in the order above). Needs the package library to be
// open; leaves the stack balanced; raises no error. Calling it again re-registers the same entries.
void RegisterNativeModules(lua_State* L);

// Module names in registration order.
const std::vector<std::string>& NativeModuleNames();

// Openers of the modules built into hearth, for use as lua_CFunction (luaL_requiref and the like).
int OpenSprotoCore(lua_State* L);
int OpenRapidjson(lua_State* L);

// Where the system's Lua modules were found: the first folder that has `relativePath` among the C
// module folders (for .so) or the Lua module folders (for .lua). Empty when none has it.
std::string FindSystemLuaModule(const std::string& relativePath);
// The folders searched, in order (compiled-in install folders of the Lua package first, then the
// standard ones).
const std::vector<std::string>& SystemLuaCDirs();
const std::vector<std::string>& SystemLuaDirs();

}  // namespace engine::lua
