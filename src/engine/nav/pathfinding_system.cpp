/*
 * Keeps the enabled systems in one static list whose last live entry is the active one, and passes
 * scans and region updates on to each graph.
 */
#include "engine/nav/pathfinding_system.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<Ref<PathfindingSystem>>& Enabled() {
  static std::vector<Ref<PathfindingSystem>> list;
  return list;
}
}  // namespace

PathfindingSystem* PathfindingSystem::active() {
  auto& l = Enabled();
  std::erase_if(l, [](const Ref<PathfindingSystem>& r) { return !r; });
  return l.empty() ? nullptr : l.back().get();
}

void PathfindingSystem::Awake() {
  if (graphs_.empty()) graphs_.push_back(std::make_unique<GridGraph>());
}
void PathfindingSystem::OnEnable() {
  // grid() dereferences the first graph, so one must exist before the system is listed; Awake adds
  // nothing when a graph is already there.
  Awake();
  Enabled().emplace_back(this);
}
void PathfindingSystem::OnDisable() {
  std::erase_if(Enabled(), [this](const Ref<PathfindingSystem>& r) { return !r || r.get() == this; });
}
void PathfindingSystem::OnDestroy() { OnDisable(); }

void PathfindingSystem::Scan() {
  scanning_ = true;
  for (auto& g : graphs_) g->Scan();
  scanning_ = false;
}

void PathfindingSystem::UpdateGraphs(const Bounds& region) {
  for (auto& g : graphs_) g->UpdateRegion(region);
}

}  // namespace engine
