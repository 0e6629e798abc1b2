#pragma once
// A* over a grid graph: 8 neighbours (straight cost 1, diagonal sqrt 2), the octile distance as the
// heuristic, no cutting past blocked corners unless the graph allows it. The search state lives in a
// reusable scratch, so repeated queries allocate nothing once it has grown to the graph.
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
    float f;
    int node;
  };
  std::vector<float> g_;
  std::vector<int> parent_;
  std::vector<uint32_t> stamp_;     // search generation that touched the node
  std::vector<uint32_t> closed_;    // generation that closed it
  std::vector<HeapItem> heap_;
  uint32_t generation_ = 0;
  int visited_ = 0;
};

}  // namespace engine
