/*
 * Stores tiles in a hash map keyed by a packed cell coordinate and keeps their bounding box
 * alongside. Adding a tile grows the box directly, while removing one only marks it dirty, and
 * cellBounds rebuilds it when next asked. Changes to the cells raise the version. Conversions take
 * the layout from the nearest grid but the position from the tilemap's own transform.
 */
#include "engine/tilemap/tilemap.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
// Shifts coordinates to be positive: the range -1048575..1048575 becomes 1..2097151, which just
// fits the 21 bits of the mask.
constexpr uint64_t kBias = 1u << 20;
constexpr uint64_t kMask = (1u << 21) - 1;
}  // namespace

uint64_t Tilemap::Pack(Vector3Int c) {
  // Three 21-bit fields, x highest. Cell (-1, 0, 0) is stored as 1048575, 1048576, 1048576. A
  // coordinate beyond the limit would spill into the next field and could match another cell's
  // key.
  return (uint64_t(c.x + int64_t(kBias)) << 42) | (uint64_t(c.y + int64_t(kBias)) << 21) | uint64_t(c.z + int64_t(kBias));
}

Vector3Int Tilemap::Unpack(uint64_t k) {
  return {int(int64_t((k >> 42) & kMask) - int64_t(kBias)), int(int64_t((k >> 21) & kMask) - int64_t(kBias)),
          int(int64_t(k & kMask) - int64_t(kBias))};
}

TileBase* Tilemap::GetTile(Vector3Int cell) const { return GetTileShared(cell).get(); }

const std::shared_ptr<TileBase>& Tilemap::GetTileShared(Vector3Int cell) const {
  // A lasting empty pointer, so that a reference can be returned for a missing cell too.
  static const std::shared_ptr<TileBase> none;
  if (std::abs(cell.x) > kCoordLimit || std::abs(cell.y) > kCoordLimit || std::abs(cell.z) > kCoordLimit) return none;
  auto it = cells_.find(Pack(cell));
  return it == cells_.end() ? none : it->second.tile;
}

void Tilemap::SetTile(Vector3Int cell, std::shared_ptr<TileBase> tile) {
  const bool outside =
      std::abs(cell.x) > kCoordLimit || std::abs(cell.y) > kCoordLimit || std::abs(cell.z) > kCoordLimit;
  if (!tile) {
    if (outside) return;
    // Erasing an already empty cell changes neither the bounds nor the version. The cell's colour
    // goes with its tile.
    if (cells_.erase(Pack(cell))) {
      boundsDirty_ = true;
      ++version_;
    }
    return;
  }
  if (outside)
    throw std::out_of_range("tilemap: cell (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ", " +
                            std::to_string(cell.z) + ") is beyond the " + std::to_string(kCoordLimit) +
                            " cells a tilemap reaches from its origin");
  if (!cells_.empty()) {
    // Besides giving the box, this call clears the dirty flag, so past this block the flag can be
    // set only if the map was empty.
    const BoundsInt b = cellBounds();
    const long long w = std::max(b.xMax(), cell.x + 1) - std::min(b.xMin(), cell.x);
    const long long h = std::max(b.yMax(), cell.y + 1) - std::min(b.yMin(), cell.y);
    // Checked before the map is touched, so a refused tile leaves the cells as they were. With one
    // tile at (0, 0), a tile at (4095, 1023) makes 4096 x 1024, exactly the limit, and passes; x
    // 4096 is refused. Depth does not count.
    if (w * h > kMaxCells)
      throw std::length_error("tilemap: a tile at (" + std::to_string(cell.x) + ", " + std::to_string(cell.y) +
                              ") would stretch the cells to " + std::to_string(w) + " x " + std::to_string(h) +
                              ", more than the " + std::to_string(kMaxCells) + " a tilemap spans");
  }
  Cell& c = cells_[Pack(cell)];
  // Replacing a tile keeps the cell's colour; a new cell starts white.
  c.tile = std::move(tile);
  if (!boundsDirty_) {
    if (cells_.size() == 1) {
      // Starts the box afresh for a lone cell, as an empty map's zero box would otherwise pull the
      // origin into it.
      bounds_ = {cell, {1, 1, 1}};
    } else {
      Vector3Int lo{std::min(bounds_.xMin(), cell.x), std::min(bounds_.yMin(), cell.y), std::min(bounds_.zMin(), cell.z)};
      Vector3Int hi{std::max(bounds_.xMax(), cell.x + 1), std::max(bounds_.yMax(), cell.y + 1),
                    std::max(bounds_.zMax(), cell.z + 1)};
      bounds_ = {lo, {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}};
    }
  }
  ++version_;
}

void Tilemap::ClearAllTiles() {
  cells_.clear();
  bounds_ = {};
  boundsDirty_ = false;
  ++version_;
}

void Tilemap::CopyCellsFrom(const Tilemap& other) {
  cells_ = other.cells_;
  bounds_ = other.bounds_;
  boundsDirty_ = other.boundsDirty_;
  // The version counts on from this tilemap's own value and is not taken from the other, so it
  // still moves for whoever watches this one.
  ++version_;
}

int Tilemap::GetUsedTilesCount() const {
  // Tiles are told apart by address: two separate tiles with equal contents count as two.
  std::unordered_set<const TileBase*> used;
  for (const auto& [k, c] : cells_) used.insert(c.tile.get());
  return static_cast<int>(used.size());
}

Color Tilemap::GetColor(Vector3Int cell) const {
  auto it = cells_.find(Pack(cell));
  return it == cells_.end() ? Color{1, 1, 1, 1} : it->second.color;
}

void Tilemap::SetColor(Vector3Int cell, Color c) {
  auto it = cells_.find(Pack(cell));
  if (it == cells_.end()) return;
  it->second.color = c;
  ++version_;
}

BoundsInt Tilemap::cellBounds() const {
  if (boundsDirty_) {
    boundsDirty_ = false;
    if (cells_.empty()) {
      bounds_ = {};
    } else {
      // Starts inside out, with lo at the highest coordinate and hi below the lowest, so the first
      // cell sets both.
      Vector3Int lo{kCoordLimit, kCoordLimit, kCoordLimit}, hi{-kCoordLimit - 1, -kCoordLimit - 1, -kCoordLimit - 1};
      for (const auto& [k, c] : cells_) {
        const Vector3Int p = Unpack(k);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x + 1), std::max(hi.y, p.y + 1), std::max(hi.z, p.z + 1)};
      }
      bounds_ = {lo, {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}};
    }
  }
  return cells_.empty() ? BoundsInt{} : bounds_;
}

Grid* Tilemap::layoutGrid() const {
  // The search starts at the tilemap's own object, and the nearest grid wins. It runs anew on each
  // call, so a change of parent takes effect at once.
  for (Transform* t = transform(); t; t = t->parent())
    if (Grid* g = t->sceneObject()->GetComponent<Grid>()) return g;
  return nullptr;
}

const GridLayout& Tilemap::Layout() const {
  static const GridLayout fallback;
  const Grid* g = layoutGrid();
  return g ? *g : fallback;
}

Vector3 Tilemap::CellToLocal(Vector3Int cell) const { return Layout().CellToLocal(cell); }
Vector3 Tilemap::CellToLocalInterpolated(Vector3 cell) const { return Layout().CellToLocalInterpolated(cell); }

Vector3 Tilemap::CellToWorld(Vector3Int cell) const {
  return transform()->localToWorldMatrix().MultiplyPoint3x4(CellToLocal(cell));
}

Vector3Int Tilemap::WorldToCell(Vector3 world) const {
  return Layout().LocalToCell(transform()->worldToLocalMatrix().MultiplyPoint3x4(world));
}

Vector3 Tilemap::GetCellCenterWorld(Vector3Int cell) const {
  // The anchor is a fraction of a cell, added before the layout is applied, so on isometric
  // layouts it follows the diamond's axes.
  const Vector3 local = CellToLocalInterpolated(Vector3(cell) + tileAnchor);
  return transform()->localToWorldMatrix().MultiplyPoint3x4(local);
}

}  // namespace engine
