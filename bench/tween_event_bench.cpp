// Completion events to Lua: tweens that end in the same frame each sending their `cmd` through
// DispathcLuaEvent, per event, against DispathcLuaEvent called directly with the same name.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tweens.h"
#include "host/script/lua_manager.h"

namespace {

using Common::Utils::LuaManager;
constexpr int kEvents = 20000;

const char* kDispatcher = R"(
  local count = 0
  Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(name) if name == 'DONE' then count = count + 1 end end)
)";

}  // namespace

int main() {
  engine::Log::SetFilter(engine::LogType::Error);
  engine::Engine eng({1.0 / 60.0, true});
  LuaManager* host = LuaManager::Instance();
  host->InitLuaEnv();
  lua_State* L = host->LuaEnv()->state();
  if (luaL_dostring(L, kDispatcher) != LUA_OK) {
    std::fprintf(stderr, "dispatcher: %s\n", lua_tostring(L, -1));
    return 1;
  }
  const std::string cmd = "DONE";
  float sink = 0;
  double ours = 1e18, direct = 1e18;
  for (int r = 0; r < 7; ++r) {
    // Tweens ending at their first step, each with the facade's completion callback.
    for (int i = 0; i < kEvents; ++i)
      engine::tween::Tweens::To<float>([&] { return sink; }, [&](const float& v) { sink = v; }, 1, 0)
          ->OnComplete([cmd] { LuaManager::Instance()->DispathcLuaEvent(cmd); });
    auto t0 = std::chrono::steady_clock::now();
    engine::tween::Tweens::Step();
    auto t1 = std::chrono::steady_clock::now();
    ours = std::min(ours, std::chrono::duration<double, std::nano>(t1 - t0).count() / kEvents);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kEvents; ++i) host->DispathcLuaEvent(cmd);
    t1 = std::chrono::steady_clock::now();
    direct = std::min(direct, std::chrono::duration<double, std::nano>(t1 - t0).count() / kEvents);
    lua_gc(L, LUA_GCCOLLECT, 0);
  }
  std::printf("tween completion events to Lua: %.1f ns per event (step, completion, dispatch), DispathcLuaEvent "
              "alone %.1f ns; ratio %.2f (target <= 1.20)\n", ours, direct, ours / direct);
  return 0;
}
