#pragma once
// A 2D tilemap: tiles by cell on the layout of the grid above it (or a 1 x 1 rectangle grid without one).
// Cells are stored sparsely; the cell bounds are the tight box of the cells that hold a tile. A tilemap
// spans at most kMaxCells cells (its bounds' width times height), so listing its cells stays bounded;
// a tile that would stretch it further is refused.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/color.h"
#include "engine/tilemap/bounds_int.h"
#include "engine/tilemap/grid.h"
#include "engine/tilemap/tile.h"

namespace engine {

class Tilemap : public Component {
 public:
  static constexpr int kCoordLimit = (1 << 20) - 1;  // |x|, |y|, |z| of a cell
  static constexpr long long kMaxCells = 1 << 22;    // 2048 x 2048

  Vector3 tileAnchor{0.5f, 0.5f, 0};
  Color color{1, 1, 1, 1};

  // Null for an empty cell.
  TileBase* GetTile(Vector3Int cell) const;
  const std::shared_ptr<TileBase>& GetTileShared(Vector3Int cell) const;
  bool HasTile(Vector3Int cell) const { return GetTile(cell) != nullptr; }
  // A null tile empties the cell. Throws std::out_of_range for a cell beyond kCoordLimit and
  // std::length_error when the bounds would exceed kMaxCells.
  void SetTile(Vector3Int cell, std::shared_ptr<TileBase> tile);
  void ClearAllTiles();
  // The cells (tiles shared, colours copied) of another tilemap, as a copy of its object takes them.
  void CopyCellsFrom(const Tilemap& other);
  int GetUsedTilesCount() const;  // distinct tiles
  int tileCount() const { return static_cast<int>(cells_.size()); }

  Color GetColor(Vector3Int cell) const;
  void SetColor(Vector3Int cell, Color c);

  // Tight bounds of the cells with a tile; size 0 when there are none.
  BoundsInt cellBounds() const;
  // Nothing to do: the bounds are always tight. Kept for scripts that call it after removing tiles.
  void CompressBounds() const {}

  // The grid whose layout the cells use (on this object or above), or null.
  Grid* layoutGrid() const;
  Vector3 CellToLocal(Vector3Int cell) const;
  Vector3 CellToLocalInterpolated(Vector3 cell) const;
  Vector3 CellToWorld(Vector3Int cell) const;
  Vector3Int WorldToCell(Vector3 world) const;
  // The cell's anchor point (tileAnchor of the way across the cell) in the world.
  Vector3 GetCellCenterWorld(Vector3Int cell) const;

  // Counts every change to the cells, for drawables that rebuild their geometry when it moves.
  uint64_t version() const { return version_; }

  // Visits the cells with a tile in no particular order.
  template <typename F>
  void ForEachCell(F&& f) const {
    for (const auto& [key, c] : cells_) f(Unpack(key), *c.tile);
  }

 private:
  struct Cell {
    std::shared_ptr<TileBase> tile;
    Color color{1, 1, 1, 1};
  };
  static uint64_t Pack(Vector3Int c);
  static Vector3Int Unpack(uint64_t key);
  const GridLayout& Layout() const;
  std::unordered_map<uint64_t, Cell> cells_;
  mutable BoundsInt bounds_{};
  mutable bool boundsDirty_ = false;
  uint64_t version_ = 0;
};

}  // namespace engine
