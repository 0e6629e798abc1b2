// Grid path-finding: a grid scanned from colliders and tilemaps, A* round a wall, region updates, no-path
// results, the smoother, and the follower's arrival and lost target.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/ai_path.h"
#include "engine/nav/pathfinding_system.h"
#include "engine/nav/simple_smooth_modifier.h"
#include "engine/physics/collider_2d.h"

namespace {

using namespace engine;

struct CountingPath : AIPath {
  int arrivals = 0;
  void OnTargetReached() override { ++arrivals; }
};

// A 10 x 10 grid of unit nodes with its corner at the origin (node (x, y) centred on (x + 0.5, y + 0.5)).
PathfindingSystem* MakeSystem() {
  auto* s = SceneObject::Create("astar")->AddComponent<PathfindingSystem>();
  s->grid().SetDimensions(10, 10, 1);
  s->grid().center = {5, 5, 0};
  s->grid().obstacleMask = 1 << 8;
  s->grid().collisionDiameter = 0.5f;
  return s;
}

SceneObject* Wall(Vector2 center, Vector2 size) {
  SceneObject* w = SceneObject::Create("wall");
  w->SetLayer(8);
  w->transform()->SetPosition({center.x, center.y, 0});
  w->AddComponent<BoxCollider2D>()->size = size;
  return w;
}

TEST(GridGraph, ScansCollidersAndTilemapsAndUpdatesARegion) {
  Engine e;
  PathfindingSystem* s = MakeSystem();
  Wall({5.5f, 4}, {0.4f, 8});  // x 5.3..5.7, y 0..8: blocks column 5 below y 8
  SceneObject* tm = SceneObject::Create("blocks");
  auto* blocks = tm->AddComponent<Tilemap>();
  blocks->SetTile({1, 9, 0}, std::make_shared<Tile>());
  s->grid().blockingTilemaps.emplace_back(blocks);
  s->Scan();
  GridGraph& g = s->grid();
  for (int y = 0; y < 10; ++y) EXPECT_EQ(g.Walkable(g.NodeIndex(5, y)), y >= 8) << y;
  EXPECT_FALSE(g.Walkable(g.NodeIndex(1, 9)));
  EXPECT_TRUE(g.Walkable(g.NodeIndex(4, 0)));
  EXPECT_EQ(g.NodeAt({5.2f, 3.7f, 0}), g.NodeIndex(5, 3));

  // Moving the wall changes nothing until the region is updated, and then only inside it.
  SceneObject::Find("wall")->transform()->SetPosition({8, 4, 0});
  s->UpdateGraphs(Bounds::FromMinMax({4, 0, 0}, {6, 3, 0}));
  EXPECT_TRUE(g.Walkable(g.NodeIndex(5, 0)));
  EXPECT_TRUE(g.Walkable(g.NodeIndex(5, 2)));
  EXPECT_FALSE(g.Walkable(g.NodeIndex(5, 3))) << "outside the region";
  EXPECT_THROW(g.SetDimensions(0, 5, 1), std::invalid_argument);
  EXPECT_THROW(g.SetDimensions(100000, 100000, 1), std::invalid_argument);
}

TEST(AStarSearch, GoesRoundAWallAndReportsNoPathOnce) {
  Engine e;
  PathfindingSystem* s = MakeSystem();
  Wall({5.5f, 4}, {0.4f, 8});
  s->Scan();
  GridGraph& g = s->grid();
  std::vector<int> path;
  float cost = 0;
  ASSERT_EQ(s->search().FindPath(g, g.NodeIndex(3, 1), g.NodeIndex(7, 1), path, &cost), AStar::Result::Found);
  // Up the left side to row 8, across, and down: 4 straight + diagonals; every step 8-connected and walkable.
  for (size_t i = 1; i < path.size(); ++i) {
    EXPECT_LE(std::abs(g.NodeX(path[i]) - g.NodeX(path[i - 1])), 1);
    EXPECT_LE(std::abs(g.NodeY(path[i]) - g.NodeY(path[i - 1])), 1);
    EXPECT_TRUE(g.Walkable(path[i]));
  }
  bool crossedAbove = false;
  for (int n : path) crossedAbove = crossedAbove || (g.NodeX(n) == 5 && g.NodeY(n) >= 8);
  EXPECT_TRUE(crossedAbove);
  // Optimal without cutting the wall's top corners: (3,1) to (4,8) is 6 straight and 1 diagonal, across
  // to (6,8) 2 straight, down to (7,1) 6 straight and 1 diagonal: 14 + 2 sqrt 2.
  EXPECT_NEAR(cost, 14 + 2 * 1.41421356f, 1e-4);

  // Closing the gap: no path, found by visiting each reachable node once.
  Wall({5.5f, 9}, {0.4f, 2});
  s->Scan();
  EXPECT_EQ(s->search().FindPath(g, g.NodeIndex(3, 1), g.NodeIndex(7, 1), path), AStar::Result::NoPath);
  EXPECT_EQ(s->search().lastVisited(), 50) << "the five columns left of the wall";
  EXPECT_TRUE(path.empty());
  EXPECT_EQ(s->search().FindPath(g, g.NodeIndex(5, 1), g.NodeIndex(7, 1), path), AStar::Result::StartBlocked);
}

TEST(PathFollower, WalksRoundTheWallAndArrivesOnce) {
  Engine e({1.0 / 30, true});
  PathfindingSystem* s = MakeSystem();
  Wall({5.5f, 4}, {0.4f, 8});
  s->Scan();
  SceneObject* pet = SceneObject::Create("pet");
  pet->transform()->SetPosition({3.5f, 1.5f, 0});
  auto* seeker = pet->AddComponent<Seeker>();
  auto* smooth = pet->AddComponent<SimpleSmoothModifier>();
  smooth->maxSegmentLength = 2;
  smooth->iterations = 1;
  smooth->strength = 0.6f;
  auto* ai = pet->AddComponent<CountingPath>();
  ai->canSearch = false;
  ai->maxSpeed = 6;
  ai->endReachedDistance = 0.05f;
  ai->slowdownDistance = 1;
  ai->whenCloseToDestination = AIPath::CloseToDestinationMode::ContinueToExactDestination;
  ai->destination = {7.5f, 1.5f, 0};
  ASSERT_TRUE(ai->SearchPath());
  ASSERT_TRUE(ai->hasPath());
  const auto& pts = seeker->GetCurrentPath()->vectorPath;
  EXPECT_EQ(pts.front(), Vector3(3.5f, 1.5f, 0));
  EXPECT_EQ(pts.back(), Vector3(7.5f, 1.5f, 0));
  for (size_t i = 1; i < pts.size(); ++i) EXPECT_LE(Vector3::Distance(pts[i - 1], pts[i]), 2.0001f);
  float highest = 0;
  for (int frame = 0; frame < 300 && ai->arrivals == 0; ++frame) {
    e.Step();
    highest = std::max(highest, pet->transform()->position().y);
    const Vector3 at = pet->transform()->position();
    if (at.y < 7.5f) {  // the smoother may round the corner over the wall's top
      EXPECT_GT(std::abs(at.x - 5.5f), 0.2f) << "never through the wall";
    }
  }
  EXPECT_EQ(ai->arrivals, 1);
  EXPECT_GT(highest, 7.5f) << "went over the top of the wall";
  for (int frame = 0; frame < 60; ++frame) e.Step();
  EXPECT_EQ(ai->arrivals, 1) << "arrival fires once per path";
  EXPECT_LT(Vector3::Distance(pet->transform()->position(), {7.5f, 1.5f, 0}), 1e-4f);

  // A goal inside the closed-off part: the path carries the reason; the follower stands still.
  Wall({5.5f, 9}, {0.4f, 2});
  s->Scan();
  ai->destination = {2.5f, 2.5f, 0};
  ai->SearchPath();
  EXPECT_FALSE(ai->hasPath());
  EXPECT_EQ(ai->lastError(), "no path");

  // A target that is destroyed: the follower keeps its last destination and does not crash.
  SceneObject* bowl = SceneObject::Create("bowl");
  bowl->transform()->SetPosition({8.5f, 8.5f, 0});
  ai->target = bowl->transform();
  ai->canSearch = true;
  ai->repathRate = 0.1f;
  e.Step();
  Object::Destroy(bowl);
  for (int frame = 0; frame < 10; ++frame) e.Step();
  EXPECT_TRUE(ai->target == nullptr);
}

}  // namespace
