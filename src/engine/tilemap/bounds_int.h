#pragma once
// An integer box of cells: a corner (position) and a size; the upper ends are exclusive.
#include "engine/core/math/vector3_int.h"

namespace engine {

struct BoundsInt {
  Vector3Int position;
  Vector3Int size;

  constexpr int xMin() const { return position.x; }
  constexpr int yMin() const { return position.y; }
  constexpr int zMin() const { return position.z; }
  constexpr int xMax() const { return position.x + size.x; }
  constexpr int yMax() const { return position.y + size.y; }
  constexpr int zMax() const { return position.z + size.z; }
  constexpr Vector3Int min() const { return position; }
  constexpr Vector3Int max() const { return {xMax(), yMax(), zMax()}; }
  constexpr bool Contains(Vector3Int p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax() && p.z >= zMin() && p.z < zMax();
  }
  friend constexpr bool operator==(const BoundsInt&, const BoundsInt&) = default;
};

}  // namespace engine
