// DispathcLuaEvent with an event name and three numbers into a Lua dispatcher, against a hand-written
// lua_call of the same function with the same values.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "host/script/lua_manager.h"

namespace {

using Common::Utils::LuaManager;

// The chunk keeps its total in a local that the closure captures, so each call does a little real
// work: for x = 4 it adds 4 + 2 + 3 = 9. The function goes into a global as well as to the
// manager, so that main can fetch the very same closure for the hand-written side.
const char* kDispatcher = R"(
  local count = 0
  dispatcher = function(name, a, b, c) if name == 'TICK' then count = count + a + b + c end end
  Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(dispatcher)
)";

template <typename F>
double NanosPerCall(long long n, F&& call) {
  const auto t0 = std::chrono::steady_clock::now();
  for (long long i = 0; i < n; ++i) call(static_cast<double>(i));
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(n);
}

}  // namespace

int main() {
  engine::Log::SetFilter(engine::LogType::Error);
  engine::Engine eng({1.0 / 60.0, true});
  LuaManager* host = LuaManager::Instance();
  host->InitLuaEnv();
  lua_State* L = host->LuaEnv()->state();
  // Needs the state made by InitLuaEnv above, since the chunk reaches through Common.Utils. On
  // failure the message is on top of the stack.
  if (luaL_dostring(L, kDispatcher) != LUA_OK) {
    std::fprintf(stderr, "dispatcher: %s\n", lua_tostring(L, -1));
    return 1;
  }
  lua_getglobal(L, "dispatcher");
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  auto dispatch = [host](double x) { host->DispathcLuaEvent("TICK", x, 2.0, 3.0); };
  auto hand = [L, ref](double x) {
    // Fetching by integer reference spares this side a lookup of the global's name. The call takes
    // the function and its four arguments and leaves no results, so the stack is level again after
    // every one of the million calls.
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushstring(L, "TICK");
    lua_pushnumber(L, x);
    lua_pushnumber(L, 2.0);
    lua_pushnumber(L, 3.0);
    lua_call(L, 4, 0);
  };
  constexpr long long kCalls = 1000000;
  // Larger than any real timing, so the first round always replaces it.
  double ours = 1e18, peer = 1e18;
  // Interleaved best-of runs, so both sides see the same machine state.
  for (int r = 0; r < 7; ++r) {
    peer = std::min(peer, NanosPerCall(kCalls, hand));
    ours = std::min(ours, NanosPerCall(kCalls, dispatch));
    // A full collection outside the timed calls keeps one round's garbage from being charged to
    // the next.
    lua_gc(L, LUA_GCCOLLECT, 0);
  }
  std::printf("dispatch event (name + 3 numbers): DispathcLuaEvent %.1f ns, hand-written lua_call %.1f ns, "
              "ratio %.2f (target <= 1.50)\n", ours, peer, ours / peer);
  return 0;
}
