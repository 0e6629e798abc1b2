/*
 * Computes a path in one call and reports failure on the returned Path instead of throwing.
 * StartPath snaps both ends to nodes of the active grid, lets the search fill the node list, turns
 * that into points and hands them to the object's modifiers.
 */
#include "engine/nav/seeker.h"

#include "engine/core/scene_object.h"
#include "engine/nav/pathfinding_system.h"

namespace engine {

float Path::GetTotalLength() const {
  float total = 0;
  for (size_t i = 1; i < vectorPath.size(); ++i) total += Vector3::Distance(vectorPath[i - 1], vectorPath[i]);
  return total;
}

std::shared_ptr<Path> Seeker::StartPath(Vector3 start, Vector3 end, const Callback& callback) {
  auto path = std::make_shared<Path>();
  path->startPoint = start;
  path->endPoint = end;
  auto fail = [&](const char* why) {
    path->error = true;
    path->errorLog = why;
  };
  PathfindingSystem* system = PathfindingSystem::active();
  if (!system || system->grid().nodeCount() == 0) {
    fail("no path-finding grid");
  } else {
    GridGraph& g = system->grid();
    const int s = g.NearestWalkable(start), e = g.NearestWalkable(end);
    if (s < 0) fail("no walkable node near the start");
    else if (e < 0) fail("no walkable node near the end");
    else {
      switch (system->search().FindPath(g, s, e, path->nodes)) {
        case AStar::Result::Found: {
          for (int n : path->nodes) path->vectorPath.push_back(g.NodePosition(n));
          // The object starts where it stands and ends on the point asked for when that is walkable.
          path->vectorPath.front() = Vector3(start.x, start.y, g.center.z);
          // The exact end is used only when its own node is the goal. If it lies in a blocked
          // node, e is a neighbour and the path stops at that node's position.
          if (g.Contains(end) && g.NodeAt(end) == e) path->vectorPath.back() = Vector3(end.x, end.y, g.center.z);
          break;
        }
        case AStar::Result::NoPath: fail("no path"); break;
        default: fail("the path's ends are off the grid"); break;
      }
    }
  }
  // Modifiers run in component order, each on the previous one's result; failed paths skip them.
  if (!path->error)
    for (const auto& c : sceneObject()->components())
      if (auto* m = dynamic_cast<PathModifier*>(c.get()); m && !c->destroyRequested()) m->Apply(*path);
  // Stored before the callback, so GetCurrentPath called inside it already gives this path, failed
  // or not.
  last_ = path;
  if (callback) callback(path);
  return path;
}

}  // namespace engine
