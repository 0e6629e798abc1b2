#pragma once
// The cell layout a tilemap lays its cells on: cell size, gap and layout (rectangles or isometric
// diamonds); conversions between cells and the grid's local and world space.
#include "engine/core/component.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector3_int.h"

namespace engine {

enum class CellLayout { Rectangle = 0, Isometric = 2, IsometricZAsY = 3 };

// The layout's numbers and its conversions between cells and local space.
struct GridLayout {
  Vector3 cellSize{1, 1, 0};
  Vector3 cellGap{0, 0, 0};
  CellLayout cellLayout = CellLayout::Rectangle;

  // The cell's corner (its lower-left; for isometric cells the bottom tip of the diamond).
  Vector3 CellToLocal(Vector3Int cell) const;
  // The same with fractional cells (a cell's centre is cell + (0.5, 0.5)).
  Vector3 CellToLocalInterpolated(Vector3 cell) const;
  Vector3Int LocalToCell(Vector3 local) const;
};

class Grid : public Component, public GridLayout {
 public:
  Vector3 CellToWorld(Vector3Int cell) const;
  Vector3Int WorldToCell(Vector3 world) const;
  Vector3 GetCellCenterWorld(Vector3Int cell) const;
};

}  // namespace engine
