// The room's tilemap manager, placement marker, data components and relays for scripts and templates:
// TilemapManager, PlaceholderTile, FurnitureData, FurnitureInteractiveAni, RoomFurnitureManager,
// WallData, RoomConfig, PreLayoutUI, RoomLayoutUI, ColliderRSP, AIPathEx and the room's enumerations.
#include <optional>

#include "engine/core/scene_object.h"
#include "engine/lua/bind.h"
#include "engine/tilemap/bounds_int_value.h"
#include "host/world/ai_path_ex.h"
#include "host/world/collider_rsp.h"
#include "host/world/lua_table_arg.h"
#include "host/world/placeholder_tile.h"
#include "host/world/room_data.h"
#include "host/world/tilemap_manager.h"

namespace Game::World {
namespace {

using engine::Ref;
using engine::Tilemap;
using engine::lua::Value;

// Turns the manager's Refs into plain pointers that own nothing. A Ref that holds no tilemap is
// skipped, so the result can be shorter than the manager's list and positions need not match.
std::vector<Tilemap*> Raw(const std::vector<Ref<Tilemap>>& list) {
  std::vector<Tilemap*> out;
  out.reserve(list.size());
  for (const auto& m : list)
    if (m) out.push_back(m.get());
  return out;
}
std::vector<Tilemap*> Floors(TilemapManager& m) { return Raw(m.GetFloors()); }
std::vector<Tilemap*> Walls(TilemapManager& m) { return Raw(m.GetWalls()); }
std::vector<Tilemap*> Blocks(TilemapManager& m) { return Raw(m.GetBlocks()); }
std::vector<Tilemap*> Dotteds(TilemapManager& m) { return Raw(m.GetDettods()); }

// Lets the wrappers below pass on a reference: a nil tilemap throws here, with the script's method
// name in the message, before the manager is called.
Tilemap& Need(Tilemap* t, const char* op) {
  if (!t) throw std::invalid_argument(std::string(op) + ": tilemap is nil");
  return *t;
}

// The manager parameter is unused: the C++ function is static, but scripts call it on an object,
// and a function registered with method takes that object first. AddTileMapComp and
// SetSortingLayer have it for the same reason.
std::shared_ptr<engine::TileBase> TileByPos(TilemapManager&, Tilemap* t, int x, int y) {
  return TilemapManager::GetGetTileBlockByPos(Need(t, "GetGetTileBlockByPos"), x, y);
}

// Pushes each distinct tile once and reuses its value for later cells.
void PushCells(lua_State* L, int table, const std::vector<TileCell>& cells) {
  // last and lastRef describe the tile value parked on the Lua stack: its pointer and its stack
  // index, with 0 for none parked yet. Reuse covers runs of equal tiles: for A, A, B, A three
  // values are pushed, as B takes the place of the first A.
  const engine::TileBase* last = nullptr;
  int lastRef = 0;
  // table must be an absolute index, because the parked tile and the cell sit above it when
  // lua_rawseti runs. Numbering starts at 1, as in Lua lists, and entries past the last cell keep
  // what the table held.
  lua_Integer n = 1;
  for (const TileCell& c : cells) {
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, c.x);
    lua_setfield(L, -2, "x");
    lua_pushinteger(L, c.y);
    lua_setfield(L, -2, "y");
    lua_pushinteger(L, c.idx);
    lua_setfield(L, -2, "idx");
    // Testing lastRef as well keeps a null tile in the first cell from matching the initial null
    // in last.
    if (c.tile.get() == last && lastRef) {
      lua_pushvalue(L, lastRef);
    } else {
      // The old tile lies just below the new cell table, so removing it moves the cell down one
      // slot. The positions used next are counted from the top and still fit.
      if (lastRef) lua_remove(L, lastRef);
      Value<std::shared_ptr<engine::TileBase>>::Push(L, c.tile);
      lua_pushvalue(L, -1);
      // The insert turns cell, tile, tile into tile, cell, tile. Starting from a height of 5, the
      // top is then 8 and lastRef is 6; lua_setfield and lua_rawseti take off the upper two, and
      // the parked tile stays at 6.
      lua_insert(L, -3);  // keep a copy under the cell table
      lastRef = lua_gettop(L) - 2;
      last = c.tile.get();
    }
    lua_setfield(L, -2, "tile");
    lua_rawseti(L, table, n++);
  }
  // Takes off the last parked tile, so the stack ends at the height it started with.
  if (lastRef) lua_remove(L, lastRef);
}

// Fills the script's first table with the listed cells. The second table is optional and gets min
// and max for a wall; for another tilemap it is left as it was.
void TilesBlock(TilemapManager& m, Tilemap* t, LuaTableArg luaTable, std::optional<LuaTableArg> maxAndMin) {
  const TileListing listing = m.GetGetTilesBlock(Need(t, "GetGetTilesBlock"));
  PushCells(luaTable.L, luaTable.index, listing.cells);
  if (listing.isWall && maxAndMin) {
    lua_State* L = maxAndMin->L;
    Value<engine::Vector3Int>::Push(L, listing.min);
    lua_setfield(L, maxAndMin->index, "min");
    Value<engine::Vector3Int>::Push(L, listing.max);
    lua_setfield(L, maxAndMin->index, "max");
  }
}

// Lua: local map, min, max = manager:GetGetTiles(tilemap, min, max): the map keyed by Engine.Vector3.
struct CellMap {
  std::map<std::tuple<int, int, int>, std::shared_ptr<engine::TileBase>> cells;
};

}  // namespace
}  // namespace Game::World

namespace engine::lua {
// The specialization has to stand in engine::lua and ahead of the registration below, whose use of
// Tiles needs it; otherwise the general Value would be instantiated for CellMap.
template <>
struct Value<Game::World::CellMap> {
  // Results only: scripts never pass one in.
  static bool Is(lua_State*, int) { return false; }
  static Game::World::CellMap Get(lua_State*, int, ArgError& e) {
    e.Fail("cell map");
    return {};
  }
  static void Push(lua_State* L, const Game::World::CellMap& m) {
    lua_createtable(L, 0, static_cast<int>(m.cells.size()));
    for (const auto& [k, tile] : m.cells) {
      Value<engine::Vector3>::Push(L, engine::Vector3(float(std::get<0>(k)), float(std::get<1>(k)), float(std::get<2>(k))));
      Value<std::shared_ptr<engine::TileBase>>::Push(L, tile);
      lua_rawset(L, -3);
    }
  }
};
}  // namespace engine::lua

namespace Game::World {
namespace {

// min and max go back to the script as extra results. GetGetTiles clears both before it scans, so
// the values a script passes in do not affect the ends.
CellMap Tiles(TilemapManager& m, Tilemap* t, engine::Vector3Int& min, engine::Vector3Int& max) {
  return {m.GetGetTiles(Need(t, "GetGetTiles"), min, max)};
}
engine::Vector2Int MaxCeil(TilemapManager& m) { return m.maxCeil; }
void SetMaxCeil(TilemapManager& m, engine::Vector2Int v) { m.maxCeil = v; }
// A missing layer name travels on as a null pointer, for which the manager picks its own default.
// The pointer refers to the local optional, so it is valid for the length of the call.
void AddTileMapComp(TilemapManager&, engine::SceneObject* go, std::optional<std::string> layer) {
  TilemapManager::AddTileMapComp(go, layer ? &*layer : nullptr);
}
void SetSortingLayer(TilemapManager&, engine::TilemapRenderer* r, std::optional<std::string> layer) {
  TilemapManager::SetSortingLayer(r, layer ? &*layer : nullptr);
}
void AddWallCollider(TilemapManager&, Tilemap*) {}
int CeilIndex(int x, int y, int size) { return TilemapManager::GetTileMapCeilIndex(x, y, size); }
int Order(int x, int y, int size) { return TilemapManager::GetOrder(x, y, size); }

void SetData(PlaceholderTile& p, engine::Vector3 pos, int sort, engine::Material* up, engine::Material* center,
             engine::Sprite* sprite, engine::Color bottom, engine::Color upColor, engine::Color edge, bool isWall) {
  p.SetData(pos, sort, up, center, sprite, bottom, upColor, edge, isWall);
}
void GetColor(PlaceholderTile& p, LuaTableArg t) {
  const auto [center, up] = p.GetColor();
  Value<engine::Color>::Push(t.L, center);
  lua_setfield(t.L, t.index, "center");
  Value<engine::Color>::Push(t.L, up);
  lua_setfield(t.L, t.index, "up");
}
engine::SpriteRenderer* UpLayer(PlaceholderTile& p) { return p.UpLayer.get(); }
engine::SpriteRenderer* CenterLayer(PlaceholderTile& p) { return p.CenterLayer.get(); }

// Lua: local ok, ids = FurnitureData.GetFurnitureIdsByScreenPosition(cam, worldPos, maxDistance, flag, platformObjs)
// (cam is not used); ids is nil when nothing is hit.
bool HitTest(engine::Object*, engine::Vector3 worldPos, float maxDistance, int flag, LuaTableArg platformObjs,
             std::optional<std::vector<int64_t>>& out) {
  std::vector<int64_t> ids;
  std::vector<FurnitureData::Hit> hits;
  // Cleared before the test, so that on a miss ids comes out as nil and platformObjs is left
  // untouched.
  out.reset();
  if (!FurnitureData::GetFurnitureIdsByScreenPosition(worldPos, maxDistance, flag, ids, hits)) return false;
  // platformObjs becomes a map from furniture id to the object hit. If two hits share an id, the
  // later one replaces the earlier in the map, while ids is returned as the test filled it.
  for (const auto& h : hits) {
    lua_pushinteger(platformObjs.L, h.id);
    Value<engine::SceneObject*>::Push(platformObjs.L, h.object);
    lua_rawset(platformObjs.L, platformObjs.index);
  }
  out = std::move(ids);
  return true;
}

// Handed over by value: a script that changes the list it got must assign it back to roomIds to
// change the component.
std::vector<int> RoomIds(RoomConfig& c) { return c.roomIds; }
void SetRoomIds(RoomConfig& c, std::vector<int> v) { c.roomIds = std::move(v); }
// Unlike Raw, this keeps an empty Ref as a null pointer, so length and positions agree with
// sceneObjects.
std::vector<engine::SceneObject*> RoomObjects(RoomConfig& c) {
  std::vector<engine::SceneObject*> out;
  for (auto& o : c.sceneObjects) out.push_back(o.get());
  return out;
}
void SetRoomObjects(RoomConfig& c, std::vector<engine::SceneObject*> v) {
  c.sceneObjects.clear();
  for (auto* o : v) c.sceneObjects.emplace_back(o);
}
// The WallData enumerations cross to scripts as plain integers, with the numbers of the tables
// registered below: a _layoutWindow of 2 is the entry "两个" of CanLayout.
int WindowType(WallData& w) { return static_cast<int>(w.m_WallDataInfo._windowType); }
int LayoutDoor(WallData& w) { return static_cast<int>(w.m_WallDataInfo._layoutDoor); }
int EnterWall(WallData& w) { return static_cast<int>(w.m_WallDataInfo._isRoomEnterWall); }
int LayoutWindow(WallData& w) { return static_cast<int>(w.m_WallDataInfo._layoutWindow); }
void SetWindowType(WallData& w, int v) { w.m_WallDataInfo._windowType = static_cast<WallWindowType>(v); }
void SetLayoutDoor(WallData& w, int v) { w.m_WallDataInfo._layoutDoor = static_cast<CanLayout>(v); }
void SetEnterWall(WallData& w, int v) { w.m_WallDataInfo._isRoomEnterWall = static_cast<IsRoomEnterWall>(v); }
void SetLayoutWindow(WallData& w, int v) { w.m_WallDataInfo._layoutWindow = static_cast<CanLayout>(v); }
int EventTypeOf(ColliderRSP& c) { return static_cast<int>(c.eventType); }
void SetEventTypeOf(ColliderRSP& c, int v) {
  // The check comes before the assignment, so a rejected number leaves eventType as it was. 0 is
  // refused too, since the enumeration begins at 1.
  if (v != 1 && v != 2) throw std::invalid_argument("ColliderRSP.eventType must be 1 (UNBOXING) or 2 (TRIGGER_DOOR)");
  c.eventType = static_cast<ColliderRSP::EventType>(v);
}

}  // namespace

// The strings are the names scripts use, so changing one, odd spellings such as GetDettods
// included, breaks the scripts that call it. Wrappers stand in where a signature has to be
// adapted: pointers for references, tables for result structs, integers for enumerations. A
// property given one accessor can be read but not set.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<TilemapManager>("TilemapManager")
      .base<engine::Behaviour>()
      .field<&TilemapManager::floorLayer>("floorLayer")
      .field<&TilemapManager::wallRLayer>("wallRLayer")
      .field<&TilemapManager::wallLLayer>("wallLLayer")
      .field<&TilemapManager::blockLayer>("blockLayer")
      .field<&TilemapManager::dottedLayer>("dottedLayer")
      .property<&MaxCeil, &SetMaxCeil>("maxCeil")
      .method<&TilemapManager::ReCheck>("ReCheck")
      .method<&TilemapManager::ReCheckWall>("ReCheckWall")
      .method<&TilemapManager::ReCheckBlock>("ReCheckBlock")
      .method<&Floors>("GetFloors")
      .method<&Walls>("GetWalls")
      .method<&Blocks>("GetBlocks")
      .method<&Dotteds>("GetDettods")
      .method<&TileByPos>("GetGetTileBlockByPos")
      .method<&TilesBlock>("GetGetTilesBlock")
      .method<&Tiles>("GetGetTiles")
      .method<&TilemapManager::GetTileMapCeilIndexL>("GetTileMapCeilIndexL")
      .method<&TilemapManager::GetTileOrderL>("GetTileOrderL")
      .staticMethod<&CeilIndex>("GetTileMapCeilIndex")
      .staticMethod<&Order>("GetOrder")
      .method<&AddTileMapComp>("AddTileMapComp")
      .method<&SetSortingLayer>("SetSortingLayer")
      .method<&AddWallCollider>("AddWallCollider2D")
      .method<&AddWallCollider>("AddGroundCollider2D");
  ClassBuilder<PlaceholderTile>("PlaceholderTile")
      .base<engine::Behaviour>()
      .property<&UpLayer>("UpLayer")
      .property<&CenterLayer>("CenterLayer")
      .field<&PlaceholderTile::m_scrollSpeed>("m_scrollSpeed")
      .field<&PlaceholderTile::offset>("offset")
      .field<&PlaceholderTile::offsetValue>("offsetValue")
      .field<&PlaceholderTile::m_isWallHolder>("m_isWallHolder")
      .method<&SetData>("SetData")
      .method<&PlaceholderTile::SetPos>("SetPos")
      .method<&PlaceholderTile::SetColor>("SetColor")
      .method<&GetColor>("GetColor")
      .method<&PlaceholderTile::SetSort>("SetSort")
      .method<&PlaceholderTile::RecoverTileScale>("RecoverTileScale")
      .method<&PlaceholderTile::RotateTileScale>("RotateTileScale")
      .method<&PlaceholderTile::StripeMove>("StripeMove");
  ClassBuilder<FurnitureData>("FurnitureData")
      .base<engine::Component>()
      .field<&FurnitureData::m_id>("m_id")
      .field<&FurnitureData::m_height>("m_height")
      .field<&FurnitureData::m_renderSortPos>("m_renderSortPos")
      .field<&FurnitureData::m_size>("m_size")
      .field<&FurnitureData::m_isPackSprite>("m_isPackSprite")
      .staticMethod<&HitTest>("GetFurnitureIdsByScreenPosition")
      .enumeration("FurnitureType", {{"无", 0}, {"禁止操作", 1}, {"可编辑", 2}, {"可编辑可回收", 3}})
      .enumeration("FurnitureDir", {{"右下", 0}, {"左下", 1}, {"右上", 2}, {"左上", 3}});
  ClassBuilder<FurnitureInteractiveAni>("FurnitureInteractiveAni").base<engine::Component>();
  ClassBuilder<RoomFurnitureManager>("RoomFurnitureManager").base<engine::Component>();
  ClassBuilder<WallData>("WallData")
      .base<engine::Component>()
      .property<&WindowType, &SetWindowType>("_windowType")
      .property<&LayoutDoor, &SetLayoutDoor>("_layoutDoor")
      .property<&EnterWall, &SetEnterWall>("_isRoomEnterWall")
      .property<&LayoutWindow, &SetLayoutWindow>("_layoutWindow")
      .enumeration("WallWindowType", {{"显示", 0}, {"不显示", 1}})
      .enumeration("CanLayout", {{"无", 0}, {"一个", 1}, {"两个", 2}, {"三个", 3}, {"四个", 4}, {"五个", 5}})
      .enumeration("IsRoomEnterWall", {{"不是", 0}, {"是", 1}});
  ClassBuilder<RoomConfig>("RoomConfig")
      .base<engine::Component>()
      .property<&RoomIds, &SetRoomIds>("roomIds")
      .property<&RoomObjects, &SetRoomObjects>("sceneObjects");
  ClassBuilder<PreLayoutUI>("PreLayoutUI").base<engine::Component>();
  ClassBuilder<RoomLayoutUI>("RoomLayoutUI").base<engine::Component>();
  ClassBuilder<ColliderRSP>("ColliderRSP")
      .base<engine::Behaviour>()
      .property<&EventTypeOf, &SetEventTypeOf>("eventType")
      .enumeration("EventType", {{"UNBOXING", 1}, {"TRIGGER_DOOR", 2}});
  ClassBuilder<AIPathEx>("AIPathEx").base<engine::AIPath>().field<&AIPathEx::m_targetReachedTag>("m_targetReachedTag");
}

}  // namespace Game::World
