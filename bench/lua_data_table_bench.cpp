// ParseFromString against Lua's own reader: both read the same 1 MB Lua-table text with three levels of
// nesting; Lua runs load("return " .. text)() through the C API (luaL_loadbuffer + lua_pcall).
// Prints the ratio Lua time / ParseFromString time: 1 or more means ParseFromString is at least as fast.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "host/script/lua_data_table.h"

namespace {

using Common::Utils::LuaDataTable;

constexpr size_t kTextSize = size_t{1} << 20;

// The layout the writer prints: items with plain fields and a nested table each, three brace levels.
const std::string& Text() {
  static const std::string text = [] {
    std::string s = "{\n";
    for (int i = 1; s.size() < kTextSize - 300; ++i) {
      const std::string n = std::to_string(i);
      s += "    [" + n + "] = {\n";
      s += "        [\"id\"] = " + n + ",\n";
      s += "        [\"name\"] = \"item_" + n + "\",\n";
      s += "        [\"price\"] = \"" + std::to_string(i % 97) + ".5\",\n";
      s += "        [\"owned\"] = " + std::string(i % 2 ? "true" : "false") + ",\n";
      s += "        [\"stats\"] = {\n";
      s += "            [\"hp\"] = " + std::to_string(i * 3) + ",\n";
      s += "            [\"atk\"] = " + std::to_string(i % 50) + ",\n";
      s += "            [\"tag\"] = \"t" + std::to_string(i % 7) + "\",\n";
      s += "        },\n";
      s += "    },\n";
    }
    s += "}\n";
    s.resize(s.size(), ' ');
    return s;
  }();
  return text;
}

size_t Items() {
  auto t = LuaDataTable::ParseFromString(Text());
  auto outer = t->GetItem("1");
  return outer ? outer->Table().size() : 0;
}

void BM_LuaLoad(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const std::string chunk = "return " + Text();
  size_t items = 0;
  for (auto _ : state) {
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=text") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    items = lua_rawlen(L, -1);
    lua_settop(L, 0);
  }
  lua_close(L);
  if (items != Items()) state.SkipWithError("Lua and ParseFromString disagree on the item count");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_ParseFromString(benchmark::State& state) {
  for (auto _ : state) {
    auto t = LuaDataTable::ParseFromString(Text());
    benchmark::DoNotOptimize(t.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_ParseFromStringEx(benchmark::State& state) {
  for (auto _ : state) {
    auto t = LuaDataTable::ParseFromStringEx(Text());
    benchmark::DoNotOptimize(t.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

BENCHMARK(BM_LuaLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParseFromString)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ParseFromStringEx)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's real time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("text: %zu bytes, %zu items, three levels of nesting\n", Text().size(), Items());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto lua = reporter.times.find("BM_LuaLoad");
  auto ours = reporter.times.find("BM_ParseFromString");
  if (lua == reporter.times.end() || ours == reporter.times.end() || ours->second <= 0) {
    std::printf("ratio: not measured\n");
    return 1;
  }
  const double ratio = lua->second / ours->second;
  std::printf("ratio Lua load / ParseFromString: %.2f (%s)\n", ratio,
              ratio >= 1.0 ? "ParseFromString is at least as fast" : "ParseFromString is SLOWER");
  return 0;
}
