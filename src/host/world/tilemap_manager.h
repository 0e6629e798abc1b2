#pragma once
// TilemapManager, on the room object: groups the room's tilemaps by scene layer, lists a tilemap's cells
// for the scripts (with the wall's two ends), gives a cell's drawing order, and adds tilemaps at run
// time. Cells are numbered y + x x maxCeil.y; drawing orders go by diagonal shells from the room's
// far corner, cached per room height and shell for the whole process.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/vector2_int.h"
#include "engine/core/math/vector3_int.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_renderer.h"

namespace Game::World {

// One listed cell.
struct TileCell {
  int x = 0, y = 0, idx = 0;
  std::shared_ptr<engine::TileBase> tile;
};

// What GetGetTilesBlock lists: the cells in scan order and, for a wall, its two ends.
struct TileListing {
  std::vector<TileCell> cells;
  bool isWall = false;
  engine::Vector3Int min, max;
};

class TilemapManager : public engine::Behaviour {
 public:
  int floorLayer = -1, wallRLayer = -1, wallLLayer = -1, blockLayer = -1, dottedLayer = -1;
  std::optional<std::vector<engine::Ref<engine::Tilemap>>> floors, walls, blocks, dotteds;
  engine::Vector2Int maxCeil{0, 0};

  void ReCheck();
  void ReCheckWall();
  void ReCheckBlock();
  const std::vector<engine::Ref<engine::Tilemap>>& GetFloors();
  const std::vector<engine::Ref<engine::Tilemap>>& GetWalls();
  const std::vector<engine::Ref<engine::Tilemap>>& GetBlocks();
  const std::vector<engine::Ref<engine::Tilemap>>& GetDettods();

  // The plain tile at (x, y, 0), or null.
  static std::shared_ptr<engine::TileBase> GetGetTileBlockByPos(const engine::Tilemap& tilemap, int x, int y);
  // The cells and (for "WallL" and "WallR" tilemaps) the wall's ends.
  TileListing GetGetTilesBlock(const engine::Tilemap& tilemap) const;
  // The cells keyed by position (z 0), ends through min and max. Throws std::logic_error ("not
  // implemented") for a tilemap larger than the room.
  std::map<std::tuple<int, int, int>, std::shared_ptr<engine::TileBase>> GetGetTiles(const engine::Tilemap& tilemap,
                                                                                    engine::Vector3Int& min,
                                                                                    engine::Vector3Int& max) const;
  int GetTileMapCeilIndexL(int x, int y) const { return y + x * maxCeil.y; }
  int GetTileOrderL(int x, int y) const { return GetOrder(x, y, maxCeil.y); }
  static int GetTileMapCeilIndex(int x, int y, int size) { return y + x * size; }
  static int GetOrder(int x, int y, int size);
  // Whether the process-wide cache of shell sums exists, and how many it holds.
  static bool HasOrderData();
  static size_t OrderDataSize();

  static void AddTileMapComp(engine::SceneObject* go, const std::string* layerName);
  static void SetSortingLayer(engine::TilemapRenderer* renderer, const std::string* layerName);
  void AddWallCollider2D(engine::Tilemap*) {}
  void AddGroundCollider2D(engine::Tilemap*) {}

  void Awake() override;
  void Start() override { ReCheck(); }

 private:
  enum Which { Floors = 1, Walls = 2, Blocks = 4, Dotteds = 8 };
  void Group(int which);
};

}  // namespace Game::World
