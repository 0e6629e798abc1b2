// A* on a 256 x 256 grid with 30 % of the cells blocked, 1,000 random queries between open cells:
// hearth's grid search against Boost Graph's astar_search on the same 8-connected grid (no cutting past
// blocked corners, octile heuristic), both in one run. Path costs are compared so both solve the same task.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench_support.h"
#include "engine/nav/astar.h"

namespace {

// Makes one random grid, copies it into an explicit Boost graph and runs the same list of queries
// through both searches. Node indexes serve as vertex numbers on both sides, so queries and
// results need no translation. Each search stores its path costs in a vector of its own, and these
// are compared after the timing, outside the measured time.
constexpr int kSide = 256;
constexpr int kQueries = 1000;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

// Thrown to leave astar_search early, which offers no return value for stopping at a goal.
struct Found {};

// Stops the search when the goal is taken from the queue, not when it is first seen. With a
// heuristic that never overestimates, its distance is final by then.
struct GoalVisitor : boost::default_astar_visitor {
  Vertex goal;
  explicit GoalVisitor(Vertex g) : goal(g) {}
  void examine_vertex(Vertex u, const Graph&) {
    if (u == goal) throw Found{};
  }
};

// Cost of the shortest way on an empty grid: diagonal steps for the shorter side, straight ones
// for the rest. With dx = 5 and dy = 2 it gives 3 + 2 * 1.414 = 5.83. Blocked cells can only
// lengthen the way, so it does not overestimate.
struct Octile : boost::astar_heuristic<Graph, float> {
  Vertex goal;
  explicit Octile(Vertex g) : goal(g) {}
  float operator()(Vertex v) const {
    // Splits a vertex number into column and row, which relies on the grid numbering its nodes row
    // by row. The casts to int come before the subtraction because vertex numbers are unsigned and
    // would wrap.
    const int dx = std::abs(int(v % kSide) - int(goal % kSide)), dy = std::abs(int(v / kSide) - int(goal / kSide));
    return dx > dy ? (dx - dy) + 1.41421356f * dy : (dy - dx) + 1.41421356f * dx;
  }
};

}  // namespace

int main() {
  // A fixed seed, so repeated runs get the same grid and queries.
  std::mt19937 rng(20210);
  engine::GridGraph grid;
  grid.SetDimensions(kSide, kSide, 1);
  std::bernoulli_distribution blocked(0.3);
  for (int n = 0; n < grid.nodeCount(); ++n) grid.SetWalkable(n, !blocked(rng));
  std::vector<int> open;
  for (int n = 0; n < grid.nodeCount(); ++n)
    if (grid.Walkable(n)) open.push_back(n);
  std::uniform_int_distribution<size_t> pick(0, open.size() - 1);
  std::vector<std::pair<int, int>> queries;
  for (int i = 0; i < kQueries; ++i) queries.emplace_back(open[pick(rng)], open[pick(rng)]);

  // The same grid as an explicit graph for the peer.
  Graph g(static_cast<size_t>(grid.nodeCount()));
  // Four of the eight directions are enough, since the edges are undirected and the other four are
  // added from the neighbour's side. Entries 0 and 1 are straight, 2 and 3 diagonal.
  static constexpr int kDx[4] = {1, 0, 1, 1}, kDy[4] = {0, 1, 1, -1};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int a = grid.NodeIndex(x, y);
      if (!grid.Walkable(a)) continue;
      for (int k = 0; k < 4; ++k) {
        const int nx = x + kDx[k], ny = y + kDy[k];
        if (nx < 0 || ny < 0 || nx >= kSide || ny >= kSide) continue;
        const int b = grid.NodeIndex(nx, ny);
        if (!grid.Walkable(b)) continue;
        // A diagonal needs both cells beside it open: going from (4, 4) to (5, 5) takes (5, 4) and
        // (4, 5).
        if (k >= 2 && (!grid.Walkable(grid.NodeIndex(nx, y)) || !grid.Walkable(grid.NodeIndex(x, ny)))) continue;
        boost::add_edge(Vertex(a), Vertex(b), k >= 2 ? 1.41421356f : 1.f, g);
      }
    }

  // -1 stands for no path; real costs are zero or more.
  std::vector<float> oursCost(kQueries, -1), peerCost(kQueries, -1);
  engine::AStar search;
  std::vector<int> path;
  // Allocated once and reused, as astar_search initialises these maps at the start of each call.
  std::vector<Vertex> pred(boost::num_vertices(g));
  std::vector<float> dist(boost::num_vertices(g)), rank(boost::num_vertices(g));
  std::vector<boost::default_color_type> color(boost::num_vertices(g));
  auto vi = boost::get(boost::vertex_index, g);

  auto ours = [&] {
    for (int i = 0; i < kQueries; ++i) {
      float cost = -1;
      if (search.FindPath(grid, queries[i].first, queries[i].second, path, &cost) == engine::AStar::Result::Found)
        oursCost[i] = cost;
    }
  };
  auto peer = [&] {
    for (int i = 0; i < kQueries; ++i) {
      const Vertex s = Vertex(queries[i].first), t = Vertex(queries[i].second);
      try {
        boost::astar_search(g, s, Octile(t),
                            boost::visitor(GoalVisitor(t))
                                .predecessor_map(boost::make_iterator_property_map(pred.begin(), vi))
                                .distance_map(boost::make_iterator_property_map(dist.begin(), vi))
                                .rank_map(boost::make_iterator_property_map(rank.begin(), vi))
                                .color_map(boost::make_iterator_property_map(color.begin(), vi)));
        peerCost[i] = -1;  // the goal was never examined: no path
      } catch (const Found&) {
        // The distances live outside the call, so they are still readable after the exception has
        // left the search.
        peerCost[i] = dist[t];
      }
    }
  };
  const auto times = hearth::bench::BestOf3Pair(peer, ours);
  int mismatches = 0, found = 0;
  for (int i = 0; i < kQueries; ++i) {
    if (oursCost[i] >= 0) ++found;
    // Counts a query when only one side found a path or when the costs differ by more than 0.01.
    // The margin allows for float sums added up in a different order.
    if ((oursCost[i] < 0) != (peerCost[i] < 0) || std::fabs(oursCost[i] - peerCost[i]) > 1e-2f) ++mismatches;
  }
  std::printf("astar 256x256, 30%% blocked, %d queries (%d with a path, %d cost mismatches): hearth %.1f ms, "
              "boost astar_search %.1f ms, ratio %.2f\n",
              kQueries, found, mismatches, times.ours * 1e3, times.peer * 1e3, times.ours / times.peer);
  return mismatches == 0 ? 0 : 1;
}
