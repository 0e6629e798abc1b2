/*
 * Converts between cells and positions. GridLayout does the arithmetic in local space, and Grid
 * adds its transform's matrices on top to reach world space.
 */
#include "engine/tilemap/grid.h"

#include <cmath>

#include "engine/core/transform.h"

namespace engine {

Vector3 GridLayout::CellToLocalInterpolated(Vector3 c) const {
  switch (cellLayout) {
    case CellLayout::Isometric:
    case CellLayout::IsometricZAsY: {
      const float hx = cellSize.x * 0.5f, hy = cellSize.y * 0.5f;
      const float zy = cellLayout == CellLayout::IsometricZAsY ? c.z * cellSize.z : 0.f;
      // With cells of 1 x 0.5, cell (2, 1) lands at x (2 - 1) * 0.5 = 0.5 and y (2 + 1) * 0.25 =
      // 0.75.
      return {(c.x - c.y) * hx, (c.x + c.y) * hy + zy, cellLayout == CellLayout::Isometric ? c.z * cellSize.z : 0.f};
    }
    case CellLayout::Rectangle:
    default:
      return {c.x * (cellSize.x + cellGap.x), c.y * (cellSize.y + cellGap.y), c.z * cellSize.z};
  }
}

Vector3 GridLayout::CellToLocal(Vector3Int cell) const { return CellToLocalInterpolated(Vector3(cell)); }

Vector3Int GridLayout::LocalToCell(Vector3 p) const {
  auto floorToInt = [](float f) { return static_cast<int>(std::floor(f)); };
  // The small offset keeps a quotient such as 2.99999, left by rounding, in layer 3. Flat cells
  // have no layers and give 0.
  const int z = cellSize.z != 0 ? floorToInt(p.z / cellSize.z + 1e-4f) : 0;
  switch (cellLayout) {
    case CellLayout::Isometric:
    case CellLayout::IsometricZAsY: {
      const float hx = cellSize.x * 0.5f, hy = cellSize.y * 0.5f;
      if (hx == 0 || hy == 0) return {0, 0, 0};
      const float u = p.x / hx;
      const float v = (cellLayout == CellLayout::IsometricZAsY ? p.y - z * cellSize.z : p.y) / hy;
      // Inverts the sums above: (0.5, 0.75) with cells of 1 x 0.5 gives u 1 and v 3, hence cell
      // (2, 1). Flooring, unlike a cast, keeps negative positions in the right cell.
      return {floorToInt((u + v) * 0.5f), floorToInt((v - u) * 0.5f), z};
    }
    case CellLayout::Rectangle:
    default: {
      const float sx = cellSize.x + cellGap.x, sy = cellSize.y + cellGap.y;
      return {sx != 0 ? floorToInt(p.x / sx) : 0, sy != 0 ? floorToInt(p.y / sy) : 0, z};
    }
  }
}

Vector3 Grid::CellToWorld(Vector3Int cell) const {
  return transform()->localToWorldMatrix().MultiplyPoint3x4(CellToLocal(cell));
}

Vector3Int Grid::WorldToCell(Vector3 world) const {
  return LocalToCell(transform()->worldToLocalMatrix().MultiplyPoint3x4(world));
}

Vector3 Grid::GetCellCenterWorld(Vector3Int cell) const {
  // Only x and y move to the middle; z stays on the cell's own layer.
  const Vector3 c = CellToLocalInterpolated(Vector3(cell) + Vector3(0.5f, 0.5f, 0.f));
  return transform()->localToWorldMatrix().MultiplyPoint3x4(c);
}

}  // namespace engine
