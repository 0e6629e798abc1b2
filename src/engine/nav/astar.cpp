#include "engine/nav/astar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
constexpr float kDiagonal = 1.41421356f;
inline float Octile(int dx, int dy) {
  dx = std::abs(dx);
  dy = std::abs(dy);
  return dx > dy ? (dx - dy) + kDiagonal * dy : (dy - dx) + kDiagonal * dx;
}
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
  auto cmp = [](const HeapItem& a, const HeapItem& b) { return a.f > b.f; };
  heap_.clear();
  stamp_[start] = gen;
  g_[start] = 0;
  parent_[start] = -1;
  heap_.push_back({Octile(graph.NodeX(start) - gx, graph.NodeY(start) - gy), start});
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
      if (cost) *cost = g_[goal];
      return Result::Found;
    }
    const int cx = cur % w, cy = cur / w;
    const float gc = g_[cur];
    for (int k = 0; k < 8; ++k) {
      const int nx = cx + kDx[k], ny = cy + kDy[k];
      if (nx < 0 || ny < 0 || nx >= w || ny >= d) continue;
      const int nb = ny * w + nx;
      if (!graph.Walkable(nb) || closed_[nb] == gen) continue;
      if (k >= 4 && !graph.cutCorners && (!graph.Walkable(cy * w + nx) || !graph.Walkable(ny * w + cx))) continue;
      const float ng = gc + (k >= 4 ? kDiagonal : 1.f);
      if (stamp_[nb] == gen && ng >= g_[nb]) continue;
      stamp_[nb] = gen;
      g_[nb] = ng;
      parent_[nb] = cur;
      heap_.push_back({ng + Octile(nx - gx, ny - gy), nb});
      std::push_heap(heap_.begin(), heap_.end(), cmp);
    }
  }
  return Result::NoPath;
}

}  // namespace engine
