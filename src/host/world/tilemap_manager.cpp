/*
 * Collects the tilemaps below the room object into groups, scans single tilemaps for their cells
 * and ends, and works out drawing orders. Awake has to look up the layer numbers before the first
 * ReCheck, because a layer still at -1 matches nothing and leaves its group empty. A getter runs
 * the full ReCheck when its group has not been collected yet. Cell numbers and orders depend on
 * maxCeil, which is set from outside. The first ReCheck of some manager creates the cache of shell
 * sums that all managers share; until then GetOrder computes each sum anew.
 */
#include "host/world/tilemap_manager.h"

#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Game::World {

using engine::Tilemap;
using engine::Vector3Int;

namespace {

// Shell sums by (room height, shell): one room of another height must not read another's sums.
std::unique_ptr<std::unordered_map<int64_t, int>>& OrderData() {
  static std::unique_ptr<std::unordered_map<int64_t, int>> data;
  return data;
}

int ShellSum(int key, int size) {
  // For size 10, key 3 gives s = 5 and the sum 6 + 7 + 8 = 21; key -3 gives s = -6 and -5 - 4 - 3
  // = -12. Key 0 skips the loop and gives 0.
  const int s = key > 0 ? size / 2 : (-size) / 2 - 1;
  long long sum = 0;
  for (int i = 1, n = std::abs(key); i <= n; ++i) sum += s + i;
  return static_cast<int>(sum);
}

template <typename F>
void Walk(engine::Transform* t, F&& f) {
  if (!t->sceneObject()->activeInHierarchy()) return;
  for (Tilemap* m : t->sceneObject()->GetComponents<Tilemap>()) f(m);
  for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), f);
}

// In both scans below, (0, 0, 0) stands for an end that has not been found yet.
bool IsZero(Vector3Int v) { return v.x == 0 && v.y == 0 && v.z == 0; }

}  // namespace

void TilemapManager::Awake() {
  floorLayer = engine::Layers::NameToLayer("Floor");
  wallRLayer = engine::Layers::NameToLayer("WallR");
  wallLLayer = engine::Layers::NameToLayer("WallL");
  blockLayer = engine::Layers::NameToLayer("Block");
  dottedLayer = engine::Layers::NameToLayer("Dotted");
}

void TilemapManager::Group(int which) {
  // emplace leaves an empty list rather than none, so a getter does not search again for a group
  // without tilemaps. It also destroys the old list, so iterators into a list from a getter must
  // not be kept across a recheck.
  if (which & Floors) floors.emplace();
  if (which & Walls) walls.emplace();
  if (which & Blocks) blocks.emplace();
  if (which & Dotteds) dotteds.emplace();
  Walk(transform(), [&](Tilemap* m) {
    const int layer = m->sceneObject()->layer();
    if ((which & Floors) && layer == floorLayer && floorLayer >= 0) floors->emplace_back(m);
    else if ((which & Walls) && (layer == wallRLayer || layer == wallLLayer) && layer >= 0) walls->emplace_back(m);
    else if ((which & Blocks) && layer == blockLayer && blockLayer >= 0) blocks->emplace_back(m);
    else if ((which & Dotteds) && layer == dottedLayer && dottedLayer >= 0) dotteds->emplace_back(m);
  });
}

void TilemapManager::ReCheck() {
  if (!OrderData()) OrderData() = std::make_unique<std::unordered_map<int64_t, int>>();
  Group(Floors | Walls | Blocks | Dotteds);
}
void TilemapManager::ReCheckWall() { Group(Walls); }
void TilemapManager::ReCheckBlock() { Group(Blocks); }

const std::vector<engine::Ref<Tilemap>>& TilemapManager::GetFloors() {
  if (!floors) ReCheck();
  return *floors;
}
const std::vector<engine::Ref<Tilemap>>& TilemapManager::GetWalls() {
  if (!walls) ReCheck();
  return *walls;
}
const std::vector<engine::Ref<Tilemap>>& TilemapManager::GetBlocks() {
  if (!blocks) ReCheck();
  return *blocks;
}
const std::vector<engine::Ref<Tilemap>>& TilemapManager::GetDettods() {
  if (!dotteds) ReCheck();
  return *dotteds;
}

std::shared_ptr<engine::TileBase> TilemapManager::GetGetTileBlockByPos(const Tilemap& tilemap, int x, int y) {
  const auto& t = tilemap.GetTileShared({x, y, 0});
  return engine::AsPlainTile(t.get()) ? t : nullptr;
}

TileListing TilemapManager::GetGetTilesBlock(const Tilemap& tilemap) const {
  TileListing out;
  const int layer = tilemap.sceneObject()->layer();
  const bool left = layer == wallLLayer && wallLLayer >= 0, right = layer == wallRLayer && wallRLayer >= 0;
  out.isWall = left || right;
  const engine::BoundsInt b = tilemap.cellBounds();
  // The tilemap's own cells wherever it stands: its lowest layer of cells (0 for a flat tilemap).
  const int z = b.size.z > 0 ? b.zMin() : 0;
  if (b.size.x > 0 && b.size.y > 0) out.cells.reserve(static_cast<size_t>(tilemap.tileCount()));
  Vector3Int& max = out.max;
  Vector3Int& min = out.min;
  for (int x = b.xMin(); x < b.xMax(); ++x) {
    for (int y = b.yMin(); y < b.yMax(); ++y) {
      const auto& tile = tilemap.GetTileShared({x, y, z});
      if (!engine::AsPlainTile(tile.get())) continue;
      // max is the end with the lowest x and y, and is settled first because min is sought in its
      // row or column. A left wall at (-3, -1), (-2, -1), (-1, -1) gives max (-3, -1) and min (-1,
      // -1); a right wall does the same along y.
      if (IsZero(max) || (x <= max.x && y <= max.y)) max = {x, y, 0};
      if (left && (IsZero(min) || (x >= min.x && y == max.y))) min = {x, y, 0};
      if (right && (IsZero(min) || (y >= min.y && x == max.x))) min = {x, y, 0};
      out.cells.push_back({x, y, y + x * maxCeil.y, tile});
    }
  }
  return out;
}

std::map<std::tuple<int, int, int>, std::shared_ptr<engine::TileBase>> TilemapManager::GetGetTiles(
    const Tilemap& tilemap, Vector3Int& min, Vector3Int& max) const {
  const engine::BoundsInt b = tilemap.cellBounds();
  if (b.size.x > maxCeil.x || b.size.y > maxCeil.y) throw std::logic_error("The method or operation is not implemented.");
  const int z = b.size.z > 0 ? b.zMin() : 0;
  min = max = {0, 0, 0};
  std::map<std::tuple<int, int, int>, std::shared_ptr<engine::TileBase>> out;
  for (int x = b.xMin(); x < b.xMax(); ++x) {
    for (int y = b.yMin(); y < b.yMax(); ++y) {
      const auto& tile = tilemap.GetTileShared({x, y, z});
      if (!engine::AsPlainTile(tile.get())) continue;
      // Because of the else, a cell that sets max is not tried for min: a tilemap with one tile
      // leaves min at zero. The search for min follows max's row whatever the layer. The ends
      // carry the scanned z, while the map's keys have z 0.
      if (IsZero(max) || (x <= max.x && y <= max.y)) max = {x, y, z};
      else if (IsZero(min) || (x >= min.x && y == max.y)) min = {x, y, z};
      out[{x, y, 0}] = tile;
    }
  }
  return out;
}

int TilemapManager::GetOrder(int x, int y, int size) {
  const int a = -x, b = -y;
  const int key = std::max(a, b), m = std::min(a, b);
  int base;
  if (auto& data = OrderData()) {
    // size fills the upper 32 bits and key the lower. The cast to uint32_t keeps the sign bits of
    // a negative key out of the size half.
    const int64_t k = (static_cast<int64_t>(size) << 32) ^ static_cast<uint32_t>(key);
    auto it = data->find(k);
    if (it == data->end()) it = data->emplace(k, ShellSum(key, size)).first;
    base = it->second;
  } else {
    base = ShellSum(key, size);
  }
  // For size 10, cell (-3, -1) has key 3 and m 1, so its order is 21 + (1 - 3) = 19. In the same
  // shell (-3, -3) gets 21 and (-3, 0) gets 18, still above the 13 of (-2, -2).
  return base + (m - key);
}

bool TilemapManager::HasOrderData() { return OrderData() != nullptr; }
size_t TilemapManager::OrderDataSize() { return OrderData() ? OrderData()->size() : 0; }

void TilemapManager::AddTileMapComp(engine::SceneObject* go, const std::string* layerName) {
  if (!go) return;
  auto* map = go->AddComponent<Tilemap>();
  map->tileAnchor = {0, 0, 0};
  auto* r = go->AddComponent<engine::TilemapRenderer>();
  r->sortOrder = engine::TilemapRenderer::SortOrder::TopRight;
  // A null and an empty name both select the default, which is "F_DEFAULT_B" for a new tilemap but
  // "Default" in SetSortingLayer.
  r->sortingLayerName = layerName && !layerName->empty() ? *layerName : "F_DEFAULT_B";
}

void TilemapManager::SetSortingLayer(engine::TilemapRenderer* renderer, const std::string* layerName) {
  if (!renderer) return;
  const std::string name = layerName && !layerName->empty() ? *layerName : "Default";
  if (renderer->sortingLayerName != name) renderer->sortingLayerName = name;
}

}  // namespace Game::World
