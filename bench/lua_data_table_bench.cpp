// ParseFromString against Lua's own reader on the same Lua-table text (three levels of nesting, the
// writer's layout); Lua runs load("return " .. text)() through the C API (luaL_loadbuffer + lua_pcall).
//
//   lua_data_table_bench [--size-mb N ...]     sizes to measure (default 1 10 50)
//
// For each size, three measures, the cases taken in turn (Lua, ours, Lua, ours, ...) so that a noisy
// phase of the machine falls on both alike:
//   warm:   median of repeated parses in this process (heap and caches warm);
//   first:  one parse in a fresh process, the median over fresh processes;
//   memory: the growth of the fresh process's peak resident size during that parse.
// Ratios are Lua / ParseFromString: 1 or more means ParseFromString is at least as fast or as small.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_clock.h"
#include "host/common/lua_data_table.h"

namespace {

using Common::Utils::LuaDataTable;

std::string Text(size_t size) {
  std::string s = "{\n";
  s.reserve(size + 512);
  for (int i = 1; s.size() < size - 300; ++i) {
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
  return s;
}

double Seconds(const std::chrono::steady_clock::time_point& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Parses with Lua; the item count, or 0 on an error.
size_t LuaParse(lua_State* L, const std::string& chunk) {
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=text") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
    std::fprintf(stderr, "Lua: %s\n", lua_tostring(L, -1));
    return 0;
  }
  const size_t items = lua_rawlen(L, -1);
  lua_settop(L, 0);
  return items;
}

size_t OurParse(const std::string& text) {
  auto t = LuaDataTable::ParseFromString(text);
  auto outer = t ? t->GetItem("1") : nullptr;
  return outer ? outer->Table().size() : 0;
}

long StatusKiB(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string k;
  while (in >> k) {
    if (k == key) {
      long kib = 0;
      in >> kib;
      return kib;
    }
    std::getline(in, k);
  }
  return -1;
}

// The child: one parse of a fresh text, printing "seconds peak-growth-KiB items".
int Child(const std::string& which, size_t size) {
  const std::string text = Text(size);
  const std::string chunk = which == "lua" ? "return " + text : std::string();
  lua_State* L = nullptr;
  if (which == "lua") {
    L = luaL_newstate();
    luaL_openlibs(L);
  }
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // the peak from here on
  const long before = StatusKiB("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  const size_t items = which == "lua" ? LuaParse(L, chunk) : OurParse(text);
  const double s = Seconds(start);
  const long peak = StatusKiB("VmHWM:");
  std::printf("%.6f %ld %zu\n", s, peak - before, items);
  if (L) lua_close(L);
  return items ? 0 : 1;
}

struct Fresh {
  double seconds = 0;
  double growthMiB = 0;
  size_t items = 0;
};

Fresh RunChild(const std::string& self, const std::string& which, size_t size) {
  const std::string command = "'" + self + "' --child " + which + " " + std::to_string(size);
  Fresh f;
  FILE* p = popen(command.c_str(), "r");
  long kib = 0;
  if (!p || std::fscanf(p, "%lf %ld %zu", &f.seconds, &kib, &f.items) != 3) f.items = 0;
  if (p) pclose(p);
  f.growthMiB = static_cast<double>(kib) / 1024.0;
  return f;
}

bool Measure(const std::string& self, size_t mb) {
  const size_t size = mb << 20;
  const std::string text = Text(size);
  const std::string chunk = "return " + text;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  const size_t items = OurParse(text);
  if (items == 0 || LuaParse(L, chunk) != items) {
    std::fprintf(stderr, "Lua and ParseFromString disagree on the item count\n");
    return false;
  }
  // Warm: as many rounds as fit in about two seconds of parsing, at least three.
  std::vector<double> lua, ours;
  const auto budget = std::chrono::steady_clock::now();
  for (int round = 0; round < 3 || (Seconds(budget) < 2.0 && round < 50); ++round) {
    auto t = std::chrono::steady_clock::now();
    LuaParse(L, chunk);
    lua.push_back(Seconds(t));
    t = std::chrono::steady_clock::now();
    OurParse(text);
    ours.push_back(Seconds(t));
  }
  lua_close(L);
  const double warmLua = hearth::bench::Median(lua), warmOurs = hearth::bench::Median(ours);

  std::vector<double> firstLua, firstOurs, memLua, memOurs;
  for (int round = 0; round < 3; ++round) {
    Fresh l = RunChild(self, "lua", size), o = RunChild(self, "ours", size);
    if (l.items != items || o.items != items) {
      std::fprintf(stderr, "a fresh process failed to parse the text\n");
      return false;
    }
    firstLua.push_back(l.seconds);
    firstOurs.push_back(o.seconds);
    memLua.push_back(l.growthMiB);
    memOurs.push_back(o.growthMiB);
  }
  const double fl = hearth::bench::Median(firstLua), fo = hearth::bench::Median(firstOurs);
  const double ml = hearth::bench::Median(memLua), mo = hearth::bench::Median(memOurs);
  std::printf("table text %zu MB (%zu items):\n", mb, items);
  std::printf("  warm parse     Lua %8.1f ms  ParseFromString %8.1f ms  ratio %.2f (%zu rounds)\n", warmLua * 1e3,
              warmOurs * 1e3, warmLua / warmOurs, lua.size());
  std::printf("  first parse    Lua %8.1f ms  ParseFromString %8.1f ms  ratio %.2f (fresh processes)\n", fl * 1e3,
              fo * 1e3, fl / fo);
  std::printf("  peak growth    Lua %8.1f MiB ParseFromString %8.1f MiB ratio %.2f\n", ml, mo, ml / mo);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") return Child(argv[2], std::stoull(argv[3]));
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size-mb" && i + 1 < argc) {
      sizes.push_back(std::stoull(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: lua_data_table_bench [--size-mb N ...] (default 1 10 50)\n");
      return 2;
    }
  }
  if (sizes.empty()) sizes = {1, 10, 50};
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  for (size_t mb : sizes)
    if (!Measure(std::string(self, static_cast<size_t>(n)), mb)) return 1;
  return 0;
}
