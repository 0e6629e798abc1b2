#pragma once
// A* over a grid graph: 8 neighbours (straight cost 1, diagonal sqrt 2, kept as whole ten-thousandths so
// equal costs compare equal), the octile distance as the heuristic, no cutting past blocked corners
// unless the graph allows it. Among nodes of equal estimate the one farthest from the start goes first,
// which keeps open areas from being explored in breadth. The search state is reused between queries,
// so repeated queries allocate nothing once it has grown to the graph.
#include <cstdint>
#include <vector>

#include "engine/nav/grid_graph.h"

namespace engine {

class AStar {
 public:
  enum class Result { Found, NoPath, StartBlocked, GoalBlocked, OutOfGraph };
  // Node indices from start to goal (both included) into `path`; the path's length in node steps into
  // `cost`. A goal that cannot be reached gives NoPath after visiting what can be reached, once.
  Result FindPath(const GridGraph& graph, int start, int goal, std::vector<int>& path, float* cost = nullptr);
  int lastVisited() const { return visited_; }

 private:
  struct HeapItem {
    uint64_t key;  // estimate above, the complement of the cost so far below
    int node;
  };
  std::vector<uint32_t> g_;
  std::vector<int> parent_;
  std::vector<uint32_t> stamp_;     // search generation that touched the node
  std::vector<uint32_t> closed_;    // generation that closed it
  std::vector<HeapItem> heap_;
  uint32_t generation_ = 0;
  int visited_ = 0;
};

}  // namespace engine
