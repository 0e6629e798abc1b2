// Listing a 64 x 64 tilemap's cells into Lua (TilemapManager.GetGetTilesBlock from a script) against a
// hand-written lua_CFunction that fills the same table (x, y, idx, tile per cell, in the same order) from
// the same tilemap, both called from the same Lua loop.
#include <chrono>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/lua/runtime.h"
#include "engine/lua/value.h"
#include "host/world/tilemap_manager.h"

namespace {

// Fills a tilemap with tiles and times two Lua-callable listings of it, the manager's method and a
// hand-written C function, through one shared Lua loop. The map and its height sit in globals
// because the C function reads them there, so main sets both before any timing. Each run also
// returns how many cells it listed, and the exit code compares those totals.
constexpr int kSide = 64;
engine::Tilemap* g_map = nullptr;
int g_height = 0;

// The peer: reads the cells straight from the tilemap and writes the table.
int HandWrittenListing(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  const engine::BoundsInt b = g_map->cellBounds();
  lua_Integer n = 1;
  for (int x = b.xMin(); x < b.xMax(); ++x)
    for (int y = b.yMin(); y < b.yMax(); ++y) {
      const auto& tile = g_map->GetTileShared({x, y, 0});
      // A skipped cell leaves n alone, so the result stays a sequence without holes and the loop's
      // #t counts it correctly.
      if (!engine::AsPlainTile(tile.get())) continue;
      lua_createtable(L, 0, 4);
      lua_pushinteger(L, x);
      lua_setfield(L, -2, "x");
      lua_pushinteger(L, y);
      lua_setfield(L, -2, "y");
      // Column by column numbering: with a height of 64, cell (2, 5) gets 5 + 2 * 64 = 133.
      lua_pushinteger(L, y + x * g_height);
      lua_setfield(L, -2, "idx");
      engine::lua::Value<std::shared_ptr<engine::TileBase>>::Push(L, tile);
      lua_setfield(L, -2, "tile");
      lua_rawseti(L, 2, n++);
    }
  return 0;
}

// A new table per call keeps entries of an earlier listing out of the count; table allocation is
// therefore part of both timings.
const char* kLoop = R"(
  local call, n = ...
  local count = 0
  for i = 1, n do
    local t = {}
    call(t)
    count = count + #t
  end
  return count)";

// Runs the setup chunk first, untimed, to get the function under test. The stack then holds the
// loop, that function and n, so the timed lua_call passes two arguments and leaves the cell total.
double Time(engine::lua::Runtime& rt, const char* setup, long long n, long long& cells) {
  lua_State* L = rt.state();
  luaL_loadstring(L, kLoop);
  luaL_loadstring(L, setup);
  lua_call(L, 0, 1);
  lua_pushinteger(L, n);
  const auto t0 = std::chrono::steady_clock::now();
  lua_call(L, 2, 1);
  const auto t1 = std::chrono::steady_clock::now();
  cells = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main() {
  engine::Engine e({1.0 / 60, true});
  engine::lua::Runtime rt;
  engine::SceneObject* room = engine::SceneObject::Create("room");
  auto* manager = room->AddComponent<Game::World::TilemapManager>();
  manager->maxCeil = {kSide, kSide};
  g_height = kSide;
  engine::SceneObject* floor = engine::SceneObject::Create("floor");
  floor->transform()->SetParent(room->transform(), false);
  g_map = floor->AddComponent<engine::Tilemap>();
  auto a = std::make_shared<engine::Tile>(), b = std::make_shared<engine::Tile>();
  for (int x = 0; x < kSide; ++x)
    for (int y = 0; y < kSide; ++y) g_map->SetTile({x, y, 0}, (x + y) % 2 ? a : b);
  lua_State* L = rt.state();
  engine::lua::Value<Game::World::TilemapManager*>::Push(L, manager);
  lua_setglobal(L, "bench_manager");
  engine::lua::Value<engine::Tilemap*>::Push(L, g_map);
  lua_setglobal(L, "bench_map");
  lua_pushcfunction(L, HandWrittenListing);
  lua_setglobal(L, "HandWrittenListing");
  const char* ours = "return function(t) bench_manager:GetGetTilesBlock(bench_map, t, {}) end";
  const char* peer = "return function(t) HandWrittenListing(bench_map, t) end";
  const long long n = 200;
  long long oursCells = 0, peerCells = 0;
  double bestOurs = 1e300, bestPeer = 1e300;
  for (int i = 0; i < 3; ++i) {
    // Alternating the sides and keeping each one's smallest time lessens the effect of passing
    // system load.
    bestPeer = std::min(bestPeer, Time(rt, peer, n, peerCells));
    bestOurs = std::min(bestOurs, Time(rt, ours, n, oursCells));
  }
  std::printf("tile listing 64x64 into Lua (%lld cells each way): hearth %.3f ms, hand-written C %.3f ms per listing, "
              "ratio %.2f\n",
              oursCells / n, bestOurs / n * 1e3, bestPeer / n * 1e3, bestOurs / bestPeer);
  // Only the totals of the last round are compared, not the contents of the tables.
  return oursCells == peerCells ? 0 : 1;
}
