// Path-finding for scripts and templates: Engine.PathfindingSystem (the active system and its grid),
// Engine.Seeker, Engine.Path, Engine.SimpleSmoothModifier and Engine.AIPath.
#include <functional>
#include <optional>

#include "engine/core/transform.h"
#include "engine/lua/bind.h"
#include "engine/nav/ai_path.h"
#include "engine/nav/pathfinding_system.h"
#include "engine/nav/simple_smooth_modifier.h"

namespace engine {
namespace {

// Gives null while no system is enabled, so the result needs a check before anything is called on
// it.
PathfindingSystem* Active() { return PathfindingSystem::active(); }
void SetGrid(PathfindingSystem& s, int w, int d, float size, std::optional<Vector3> center) {
  s.grid().SetDimensions(w, d, size);
  // Without a centre argument this assignment is skipped, so a centre set earlier is not
  // overwritten here.
  if (center) s.grid().center = *center;
}
// The grid accessors here go through grid(), which is the first graph; Scan and UpdateGraphs, by
// contrast, run over every graph the system holds.
int GridWidth(PathfindingSystem& s) { return s.grid().width; }
int GridDepth(PathfindingSystem& s) { return s.grid().depth; }
float NodeSize(PathfindingSystem& s) { return s.grid().nodeSize; }
Vector3 Center(PathfindingSystem& s) { return s.grid().center; }
// Writes the grid's field and nothing else. No scan starts from here, so a script that changes the
// centre, mask or diameter calls Scan or UpdateGraphs itself.
void SetCenter(PathfindingSystem& s, Vector3 c) { s.grid().center = c; }
int ObstacleMask(PathfindingSystem& s) { return s.grid().obstacleMask; }
void SetObstacleMask(PathfindingSystem& s, int m) { s.grid().obstacleMask = m; }
float Diameter(PathfindingSystem& s) { return s.grid().collisionDiameter; }
void SetDiameter(PathfindingSystem& s, float d) { s.grid().collisionDiameter = d; }
void AddBlocking(PathfindingSystem& s, Tilemap* m) {
  // Rejecting null before the append keeps empty entries out of the grid's list and gives the
  // script an error at the call that caused it. There is no check for duplicates: a tilemap added
  // twice is listed twice.
  if (!m) throw std::invalid_argument("AddBlockingTilemap: tilemap is nil");
  s.grid().blockingTilemaps.emplace_back(m);
}
void AddWalkable(PathfindingSystem& s, Tilemap* m) {
  if (!m) throw std::invalid_argument("AddWalkableTilemap: tilemap is nil");
  s.grid().walkableTilemaps.emplace_back(m);
}
// Empties both lists together but leaves the dimensions, centre and mask as they are, and does not
// rescan.
void ClearTilemaps(PathfindingSystem& s) {
  s.grid().blockingTilemaps.clear();
  s.grid().walkableTilemaps.clear();
}
bool IsWalkable(PathfindingSystem& s, Vector3 p) {
  GridGraph& g = s.grid();
  // The order matters: an empty grid or a point outside it answers false before NodeAt's result is
  // used to look up a node.
  return g.nodeCount() > 0 && g.Contains(p) && g.Walkable(g.NodeAt(p));
}
Vector3 NodeCenter(PathfindingSystem& s, Vector3 p) {
  GridGraph& g = s.grid();
  const int n = g.NodeAt(p);
  // A negative index means there is no node at p, and the point comes back unchanged. A script
  // that must tell this apart from a point already at a node's centre has to test the position
  // some other way.
  return n < 0 ? p : g.NodePosition(n);
}
bool Scanning(PathfindingSystem& s) { return s.isScanning(); }

std::shared_ptr<Path> StartPath(Seeker& s, Vector3 a, Vector3 b, std::function<void(std::shared_ptr<Path>)> cb) {
  // An empty function must stay an empty Callback. Wrapped in the lambda it would count as set,
  // pass StartPath's test for a callback, and throw std::bad_function_call when called. The lambda
  // itself only adapts the parameter from a const reference to a shared_ptr by value.
  return s.StartPath(a, b, cb ? Seeker::Callback([cb](const std::shared_ptr<Path>& p) { cb(p); }) : Seeker::Callback());
}
// Returns a copy, so changing the returned list does not alter the path, and each read of a long
// path copies all its points.
std::vector<Vector3> VectorPath(Path& p) { return p.vectorPath; }
bool PathError(Path& p) { return p.error; }
std::string PathErrorLog(Path& p) { return p.errorLog; }
float PathLength(Path& p) { return p.GetTotalLength(); }

Transform* TargetOf(AIPath& a) { return a.target.get(); }
// Null is passed on rather than rejected, unlike in the tilemap functions.
void SetTargetOf(AIPath& a, Transform* t) { a.target = t; }
int CloseMode(AIPath& a) { return static_cast<int>(a.whenCloseToDestination); }
void SetCloseMode(AIPath& a, int v) {
  // The check comes before the cast, so only the two named modes can be stored from a script: 1 is
  // accepted, while 2 throws and leaves the current mode in place. A new mode needs this bound
  // raised and an entry in the enumeration table below.
  if (v < 0 || v > 1) throw std::invalid_argument("AIPath.whenCloseToDestination must be 0 or 1");
  a.whenCloseToDestination = static_cast<AIPath::CloseToDestinationMode>(v);
}
bool Reached(AIPath& a) { return a.reachedEndOfPath(); }
bool HasPath(AIPath& a) { return a.hasPath(); }
float Remaining(AIPath& a) { return a.remainingDistance(); }
Vector3 Velocity(AIPath& a) { return a.velocity(); }
std::string LastError(AIPath& a) { return a.lastError(); }
void SetPathOf(AIPath& a, std::shared_ptr<Path> p) { a.SetPath(std::move(p)); }

}  // namespace

// Binds the free functions above as if they were members, with the object as their first
// parameter. A property given one function has a getter only, which is why width, depth and
// nodeSize change through SetGrid. Entries bound as fields name the data member directly, so no
// function in this file checks their values; one that needs a check goes through a getter and
// setter pair, as whenCloseToDestination does.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<PathfindingSystem>("Engine.PathfindingSystem")
      .base<Behaviour>()
      .staticProperty<&Active>("active")
      .method<&SetGrid>("SetGrid")
      .property<&GridWidth>("width")
      .property<&GridDepth>("depth")
      .property<&NodeSize>("nodeSize")
      .property<&Center, &SetCenter>("center")
      .property<&ObstacleMask, &SetObstacleMask>("obstacleMask")
      .property<&Diameter, &SetDiameter>("collisionDiameter")
      .property<&Scanning>("isScanning")
      .method<&AddBlocking>("AddBlockingTilemap")
      .method<&AddWalkable>("AddWalkableTilemap")
      .method<&ClearTilemaps>("ClearTilemaps")
      .method<&IsWalkable>("IsWalkable")
      .method<&NodeCenter>("NodeCenter")
      .method<&PathfindingSystem::Scan>("Scan")
      .method<&PathfindingSystem::UpdateGraphs>("UpdateGraphs");
  ClassBuilder<Path>("Engine.Path")
      .property<&VectorPath>("vectorPath")
      .property<&PathError>("error")
      .property<&PathErrorLog>("errorLog")
      .method<&PathLength>("GetTotalLength");
  ClassBuilder<Seeker>("Engine.Seeker").base<Component>().method<&StartPath>("StartPath");
  ClassBuilder<SimpleSmoothModifier>("Engine.SimpleSmoothModifier")
      .base<Component>()
      .field<&SimpleSmoothModifier::uniformLength>("uniformLength")
      .field<&SimpleSmoothModifier::maxSegmentLength>("maxSegmentLength")
      .field<&SimpleSmoothModifier::iterations>("iterations")
      .field<&SimpleSmoothModifier::strength>("strength");
  ClassBuilder<AIPath>("Engine.AIPath")
      .base<Behaviour>()
      .field<&AIPath::maxSpeed>("maxSpeed")
      .field<&AIPath::rotationSpeed>("rotationSpeed")
      .field<&AIPath::slowdownDistance>("slowdownDistance")
      .field<&AIPath::endReachedDistance>("endReachedDistance")
      .field<&AIPath::pickNextWaypointDist>("pickNextWaypointDist")
      .field<&AIPath::radius>("radius")
      .field<&AIPath::height>("height")
      .field<&AIPath::repathRate>("repathRate")
      .field<&AIPath::canSearch>("canSearch")
      .field<&AIPath::canMove>("canMove")
      .field<&AIPath::enableRotation>("enableRotation")
      .field<&AIPath::destination>("destination")
      .property<&TargetOf, &SetTargetOf>("target")
      .property<&CloseMode, &SetCloseMode>("whenCloseToDestination")
      .property<&Reached>("reachedEndOfPath")
      .property<&HasPath>("hasPath")
      .property<&Remaining>("remainingDistance")
      .property<&Velocity>("velocity")
      .property<&LastError>("lastError")
      .method<&AIPath::SearchPath>("SearchPath")
      .method<&SetPathOf>("SetPath")
      .method<&AIPath::ClearPath>("ClearPath")
      .enumeration("CloseToDestinationMode", {{"Stop", 0}, {"ContinueToExactDestination", 1}});
}

}  // namespace engine
