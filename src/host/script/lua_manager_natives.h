#pragma once
// The native Lua modules of the runtime, registered once when it is created.
struct lua_State;

namespace Common::Utils {

// "mime.core", LuaSocket's Lua-side modules, "sproto.core", "lpeg", "rapidjson", in that order; each is
// opened when a script first requires it.
void RegisterNativeModules(lua_State* L);

}  // namespace Common::Utils
