#pragma once
// The active path-finding system: a component holding the grid graphs that seekers search. One is active
// at a time (the last enabled); scripts scan it whole or update it in a region.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/nav/astar.h"
#include "engine/nav/grid_graph.h"

namespace engine {

class PathfindingSystem : public Behaviour {
 public:
  static PathfindingSystem* active();

  // The first graph, made with 0 x 0 nodes when the system is created.
  GridGraph& grid() { return *graphs_.front(); }
  std::vector<std::unique_ptr<GridGraph>>& graphs() { return graphs_; }
  AStar& search() { return search_; }
  bool isScanning() const { return scanning_; }
  void Scan();
  void UpdateGraphs(const Bounds& region);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::vector<std::unique_ptr<GridGraph>> graphs_;
  AStar search_;
  bool scanning_ = false;
};

}  // namespace engine
