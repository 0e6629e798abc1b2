#include "engine/nav/grid_graph.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/physics/physics2d_queries.h"

namespace engine {

void GridGraph::SetDimensions(int w, int d, float size) {
  if (w < 1 || d < 1)
    throw std::invalid_argument("grid graph: " + std::to_string(w) + " x " + std::to_string(d) +
                                " nodes is empty; a grid has at least 1 x 1");
  if (static_cast<long long>(w) * d > kMaxNodes)
    throw std::invalid_argument("grid graph: " + std::to_string(w) + " x " + std::to_string(d) + " nodes is more than the " +
                                std::to_string(kMaxNodes) + " a grid holds");
  if (!(size > 0)) throw std::invalid_argument("grid graph: the node size must be positive");
  width = w;
  depth = d;
  nodeSize = size;
  walkable_.assign(static_cast<size_t>(w) * d, 1);
}

Vector3 GridGraph::NodePosition(int node) const {
  const float x = center.x + (NodeX(node) + 0.5f - width * 0.5f) * nodeSize;
  const float y = center.y + (NodeY(node) + 0.5f - depth * 0.5f) * nodeSize;
  return {x, y, center.z};
}

bool GridGraph::Contains(Vector3 p) const {
  const float fx = (p.x - center.x) / nodeSize + width * 0.5f, fy = (p.y - center.y) / nodeSize + depth * 0.5f;
  return fx >= 0 && fy >= 0 && fx < width && fy < depth;
}

int GridGraph::NodeAt(Vector3 p) const {
  if (width <= 0 || depth <= 0) return -1;
  const float fx = (p.x - center.x) / nodeSize + width * 0.5f, fy = (p.y - center.y) / nodeSize + depth * 0.5f;
  const int x = std::clamp(static_cast<int>(std::floor(std::clamp(fx, -1.f, float(width)))), 0, width - 1);
  const int y = std::clamp(static_cast<int>(std::floor(std::clamp(fy, -1.f, float(depth)))), 0, depth - 1);
  return NodeIndex(x, y);
}

int GridGraph::NearestWalkable(Vector3 p, int maxRings) const {
  const int start = NodeAt(p);
  if (start < 0) return -1;
  if (Walkable(start)) return start;
  const int sx = NodeX(start), sy = NodeY(start);
  for (int r = 1; r <= maxRings; ++r) {
    int best = -1;
    float bestD = 0;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const int x = sx + dx, y = sy + dy;
        if (x < 0 || y < 0 || x >= width || y >= depth) continue;
        const int n = NodeIndex(x, y);
        if (!Walkable(n)) continue;
        const float d = (NodePosition(n) - p).sqrMagnitude();
        if (best < 0 || d < bestD) best = n, bestD = d;
      }
    if (best >= 0) return best;
  }
  return -1;
}

bool GridGraph::ScanNode(int x, int y) const {
  const Vector3 p = NodePosition(NodeIndex(x, y));
  if (!walkableTilemaps.empty()) {
    bool over = false;
    for (const auto& m : walkableTilemaps)
      if (m && m->HasTile(m->WorldToCell(p))) over = true;
    if (!over) return false;
  }
  for (const auto& m : blockingTilemaps)
    if (m && m->HasTile(m->WorldToCell(p))) return false;
  if (obstacleMask != 0 &&
      !Physics2DQuery::OverlapCircleAll(Vector2(p), collisionDiameter * nodeSize * 0.5f, obstacleMask).empty())
    return false;
  return true;
}

void GridGraph::Scan() {
  if (walkable_.size() != static_cast<size_t>(width) * depth) walkable_.assign(static_cast<size_t>(width) * depth, 1);
  for (int y = 0; y < depth; ++y)
    for (int x = 0; x < width; ++x) walkable_[static_cast<size_t>(NodeIndex(x, y))] = ScanNode(x, y) ? 1 : 0;
}

void GridGraph::UpdateRegion(const Bounds& region) {
  if (width <= 0 || depth <= 0) return;
  const Vector3 lo = region.min(), hi = region.max();
  auto col = [&](float wx) { return (wx - center.x) / nodeSize + width * 0.5f - 0.5f; };
  auto row = [&](float wy) { return (wy - center.y) / nodeSize + depth * 0.5f - 0.5f; };
  const int x0 = std::max(0, static_cast<int>(std::ceil(col(lo.x)))), x1 = std::min(width - 1, static_cast<int>(std::floor(col(hi.x))));
  const int y0 = std::max(0, static_cast<int>(std::ceil(row(lo.y)))), y1 = std::min(depth - 1, static_cast<int>(std::floor(row(hi.y))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) walkable_[static_cast<size_t>(NodeIndex(x, y))] = ScanNode(x, y) ? 1 : 0;
}

}  // namespace engine
