#pragma once
// A grid of walkable nodes over the XY plane (the room's plane): width x depth nodes of nodeSize world
// units, centred on `center`. Scanning marks a node blocked when a 2D collider on the obstacle layers
// overlaps a circle of collisionDiameter x nodeSize / 2 at the node's centre, or a blocking tilemap has a
// tile under it; when walkable tilemaps are given, a node is walkable only over one of their tiles.
#include <cstdint>
#include <vector>

#include "engine/core/math/bounds.h"
#include "engine/core/math/vector3.h"
#include "engine/core/object.h"
#include "engine/tilemap/tilemap.h"

namespace engine {

class GridGraph {
 public:
  static constexpr int kMaxNodes = 1 << 24;

  int width = 0, depth = 0;
  float nodeSize = 1;
  Vector3 center{0, 0, 0};
  int obstacleMask = 0;          // layers whose 2D colliders block; 0: colliders are not scanned
  float collisionDiameter = 1;   // in node sizes
  bool cutCorners = false;       // diagonal moves past a blocked side neighbour
  std::vector<Ref<Tilemap>> blockingTilemaps;
  std::vector<Ref<Tilemap>> walkableTilemaps;

  // Sets the node counts and size and allocates the nodes (all walkable until scanned). Throws
  // std::invalid_argument for a size below 1 x 1, beyond kMaxNodes or a size that is not positive.
  void SetDimensions(int width, int depth, float nodeSize);
  void Scan();
  // Rescans the nodes whose centres lie in the world box (its z ignored).
  void UpdateRegion(const Bounds& region);

  int nodeCount() const { return width * depth; }
  bool Walkable(int node) const { return walkable_[static_cast<size_t>(node)] != 0; }
  void SetWalkable(int node, bool on) { walkable_[static_cast<size_t>(node)] = on ? 1 : 0; }
  int NodeIndex(int x, int y) const { return y * width + x; }
  int NodeX(int node) const { return node % width; }
  int NodeY(int node) const { return node / width; }
  Vector3 NodePosition(int node) const;
  // The node whose cell holds the point, clamped to the grid; -1 for an empty grid.
  int NodeAt(Vector3 world) const;
  // The nearest walkable node to the point by grid distance, searching outward up to maxRings rings;
  // -1 when none.
  int NearestWalkable(Vector3 world, int maxRings = 64) const;
  // Whether the world point lies on the grid.
  bool Contains(Vector3 world) const;

 private:
  bool ScanNode(int x, int y) const;
  std::vector<uint8_t> walkable_;
};

}  // namespace engine
