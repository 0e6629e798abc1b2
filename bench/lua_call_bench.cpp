// A static call from Lua into a bound host function against a hand-written lua_CFunction doing the
// same work (VerInt of a version text), both called from the same Lua loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/lua/runtime.h"
#include "host/common/game_define.h"

namespace {

// The view points into Lua's own string, which stays valid while the argument is on the stack, so
// nothing is copied.
int HandWrittenVerInt(lua_State* L) {
  size_t n = 0;
  const char* s = luaL_checklstring(L, 1, &n);
  lua_pushinteger(L, Game::GameDefine::VersionInfo::VerInt(std::string_view(s, n)));
  return 1;
}

// The function arrives as an argument and is held in a local, so no global or field lookup is
// repeated inside the loop.
const char* kLoop =
    "local f, n = ... local s = 0 for i = 1, n do s = s + f('1.2.3') end return s";

// Evaluates fnExpr to a function before the clock starts, so walking a dotted path is not charged
// to the call. The result is nanoseconds per call, loop overhead included: 50 ms for 1,000,000
// calls gives 50.
double TimeLoop(engine::lua::Runtime& rt, const char* fnExpr, long long n) {
  lua_State* L = rt.state();
  luaL_loadstring(L, kLoop);
  luaL_loadstring(L, (std::string("return ") + fnExpr).c_str());
  lua_call(L, 0, 1);
  lua_pushinteger(L, n);
  auto t0 = std::chrono::steady_clock::now();
  lua_call(L, 2, 1);
  auto t1 = std::chrono::steady_clock::now();
  // Drops the sum, leaving the stack as it was found for the next round.
  lua_pop(L, 1);
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(n);
}

void BM_BoundStaticCall(benchmark::State& state) {
  engine::Engine e;
  engine::lua::Runtime rt;
  // One iteration is 100,000 calls, so a reported 1 ms means about 10 ns per call.
  for (auto _ : state) benchmark::DoNotOptimize(TimeLoop(rt, "Game.GameDefine.VersionInfo.VerInt", 100000));
}
BENCHMARK(BM_BoundStaticCall)->Unit(benchmark::kMillisecond);

void BM_HandWrittenCall(benchmark::State& state) {
  engine::Engine e;
  engine::lua::Runtime rt;
  lua_pushcfunction(rt.state(), HandWrittenVerInt);
  // TimeLoop finds its function by evaluating text, so the C function needs a global name.
  lua_setglobal(rt.state(), "HandWrittenVerInt");
  for (auto _ : state) benchmark::DoNotOptimize(TimeLoop(rt, "HandWrittenVerInt", 100000));
}
BENCHMARK(BM_HandWrittenCall)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  engine::Engine e;
  engine::lua::Runtime rt;
  lua_pushcfunction(rt.state(), HandWrittenVerInt);
  // Registered again because this runtime has a Lua state of its own, separate from the
  // benchmarks' runtimes.
  lua_setglobal(rt.state(), "HandWrittenVerInt");
  // Interleaved best-of runs, so both sides see the same machine state.
  double bound = 1e18, hand = 1e18;
  for (int r = 0; r < 7; ++r) {
    bound = std::min(bound, TimeLoop(rt, "Game.GameDefine.VersionInfo.VerInt", 1000000));
    hand = std::min(hand, TimeLoop(rt, "HandWrittenVerInt", 1000000));
  }
  std::printf("lua static call: bound %.1f ns, hand-written %.1f ns, ratio %.2f (target <= 1.50)\n", bound, hand,
              bound / hand);
  return 0;
}
