#pragma once
// Protected entries into the script runtime that hand the error back instead of logging it, so each
// caller decides whether an error is logged, swallowed or passed on.
#include <lua.hpp>

#include <optional>
#include <string_view>

#include "host/common/lua_failure.h"

namespace Common::Utils {

// Compiles and runs `code` as a chunk named `chunkName`; leaves the stack as it found it.
std::optional<LuaFailure> RunChunk(lua_State* L, std::string_view code, const char* chunkName);
// Calls the function below its `nargs` arguments on top of the stack, dropping results; pops them all.
std::optional<LuaFailure> CallProtected(lua_State* L, int nargs);

// The message handler of protected calls: keeps the failing frame's traceback beside the message.
int LuaErrorHandler(lua_State* L);

// After a failed lua_pcall with the handler at `handler`: the failure, the stack back below the handler.
LuaFailure TakeFailureAbove(lua_State* L, int handler);

}  // namespace Common::Utils
