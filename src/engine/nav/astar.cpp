#include "engine/nav/astar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
constexpr uint32_t kStraight = 10000, kDiagonal = 14142;
inline uint32_t Octile(int dx, int dy) {
  dx = std::abs(dx);
  dy = std::abs(dy);
  return dx > dy ? uint32_t(dx - dy) * kStraight + kDiagonal * uint32_t(dy)
                 : uint32_t(dy - dx) * kStraight + kDiagonal * uint32_t(dx);
}
inline uint64_t Key(uint32_t g, uint32_t h) { return (uint64_t(g + h) << 32) | uint32_t(~g); }
}  // namespace

AStar::Result AStar::FindPath(const GridGraph& graph, int start, int goal, std::vector<int>& path, float* cost) {
  path.clear();
  visited_ = 0;
  const int n = graph.nodeCount();
  if (start < 0 || goal < 0 || start >= n || goal >= n) return Result::OutOfGraph;
  if (!graph.Walkable(start)) return Result::StartBlocked;
  if (!graph.Walkable(goal)) return Result::GoalBlocked;
  if (static_cast<int>(stamp_.size()) != n) {
    g_.assign(static_cast<size_t>(n), 0);
    parent_.assign(static_cast<size_t>(n), -1);
    stamp_.assign(static_cast<size_t>(n), 0);
    closed_.assign(static_cast<size_t>(n), 0);
    generation_ = 0;
  }
  if (++generation_ == 0) {  // wrapped: start the stamps afresh
    std::fill(stamp_.begin(), stamp_.end(), 0);
    std::fill(closed_.begin(), closed_.end(), 0);
    generation_ = 1;
  }
  const uint32_t gen = generation_;
  const int w = graph.width, d = graph.depth;
  const int gx = graph.NodeX(goal), gy = graph.NodeY(goal);
  const bool cutCorners = graph.cutCorners;
  auto walkable = [&graph](int node) { return graph.Walkable(node); };
  auto cmp = [](const HeapItem& a, const HeapItem& b) { return a.key > b.key; };
  heap_.clear();
  stamp_[start] = gen;
  g_[start] = 0;
  parent_[start] = -1;
  heap_.push_back({Key(0, Octile(graph.NodeX(start) - gx, graph.NodeY(start) - gy)), start});
  static constexpr int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr int kDy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!heap_.empty()) {
    std::pop_heap(heap_.begin(), heap_.end(), cmp);
    const HeapItem top = heap_.back();
    heap_.pop_back();
    const int cur = top.node;
    if (closed_[cur] == gen) continue;
    closed_[cur] = gen;
    ++visited_;
    if (cur == goal) {
      for (int p = goal; p >= 0; p = parent_[p]) path.push_back(p);
      std::reverse(path.begin(), path.end());
      if (cost) *cost = static_cast<float>(g_[goal]) / kStraight;
      return Result::Found;
    }
    const int cx = cur % w, cy = cur / w;
    const uint32_t gc = g_[cur];
    bool open[4];  // the straight neighbours, for the corner rule of the diagonals
    for (int k = 0; k < 8; ++k) {
      const int nx = cx + kDx[k], ny = cy + kDy[k];
      const bool inside = nx >= 0 && ny >= 0 && nx < w && ny < d;
      const int nb = ny * w + nx;
      if (k < 4) {
        open[k] = inside && walkable(nb);
        if (!open[k]) continue;
      } else {
        if (!inside || !walkable(nb)) continue;
        // Diagonal k: its horizontal side is neighbour 0 (+x) or 1 (-x), its vertical side 2 (+y) or 3 (-y).
        if (!cutCorners && (!open[kDx[k] > 0 ? 0 : 1] || !open[kDy[k] > 0 ? 2 : 3])) continue;
      }
      if (closed_[nb] == gen) continue;
      const uint32_t ng = gc + (k >= 4 ? kDiagonal : kStraight);
      if (stamp_[nb] == gen && ng >= g_[nb]) continue;
      stamp_[nb] = gen;
      g_[nb] = ng;
      parent_[nb] = cur;
      heap_.push_back({Key(ng, Octile(nx - gx, ny - gy)), nb});
      std::push_heap(heap_.begin(), heap_.end(), cmp);
    }
  }
  return Result::NoPath;
}

}  // namespace engine
