// The relays to scripts: collision and trigger contacts of ColliderRSP, and AIPathEx's arrival tag, which
// fires once; and the placement marker's stripes.
#include <gtest/gtest.h>

#include "engine/assets/material.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/pathfinding_system.h"
#include "engine/nav/seeker.h"
#include "engine/physics/contacts_2d.h"
#include "host/world/ai_path_ex.h"
#include "host/world/collider_rsp.h"
#include "host/world/placeholder_tile.h"
#include "script_events.h"

namespace {

using namespace engine;
using Game::World::AIPathEx;
using Game::World::ColliderRSP;
using Strings = std::vector<std::string>;

// The pet goes 10 units a second at a tenth of a second per step, so 1 unit a step: -1, 0, 1, 2.
// Its collider meets the box at a distance of 1 and has left it at 2. Each event text names the
// relay's own object, then the other one, then the event type.
TEST(ColliderRSPRelay, CollisionsAndTriggersReachTheScriptsWithTheEventType) {
  Engine e({1.0 / 10, true});
  Contacts2D::Reset();
  // The constructor installs the Lua function that records events, so it has to run before the
  // first step.
  hearth::test::ScriptEvents events;
  SceneObject* box = SceneObject::Create("box");
  box->AddComponent<BoxCollider2D>();
  box->AddComponent<ColliderRSP>();
  SceneObject* door = SceneObject::Create("door");
  door->transform()->SetPosition({0, 3, 0});
  door->AddComponent<BoxCollider2D>()->isTrigger = true;
  door->AddComponent<ColliderRSP>()->eventType = ColliderRSP::EventType::TRIGGER_DOOR;
  SceneObject* pet = SceneObject::Create("pet");
  pet->transform()->SetPosition({-2, 0, 0});
  pet->AddComponent<BoxCollider2D>();
  auto* body = pet->AddComponent<Rigidbody2D>();
  // Without gravity the pet stays at y 0, and its velocity alone decides the frame of each
  // contact.
  body->gravityScale = 0;
  body->velocity = {10, 0};
  e.Step();  // -1: touching
  EXPECT_EQ(events.Take(), (Strings{"EVENT_COLLISION_ENTER=box=pet=1"}));
  e.Step();
  e.Step();
  EXPECT_TRUE(events.Take().empty()) << "stay is not relayed";
  e.Step();  // 2: apart
  EXPECT_EQ(events.Take(), (Strings{"EVENT_COLLISION_EXIT=box=pet=1"}));
  // A velocity left at 10 would go on carrying the pet away from the positions set below.
  body->velocity = {0, 0};
  // The door's own position, 3 above the box, so the trigger is entered with no new contact with
  // the box.
  body->MovePosition({0, 3});
  e.Step();
  EXPECT_EQ(events.Take(), (Strings{"EVENT_TRIGGER_ENTER=door=pet=2"}));
  body->MovePosition({0, 10});
  e.Step();
  EXPECT_EQ(events.Take(), (Strings{"EVENT_TRIGGER_EXIT=door=pet=2"}));
}

TEST(AIPathExRelay, TheArrivalTagFiresOnceAndIsCleared) {
  Engine e({1.0 / 30, true});
  hearth::test::ScriptEvents events;
  auto* system = SceneObject::Create("astar")->AddComponent<PathfindingSystem>();
  system->grid().SetDimensions(8, 8, 1);
  // 8 cells of size 1 around 4 span 0 to 8, which makes 0.5 and 6.5 cell centres. Scan comes after
  // the size and centre, since it builds the nodes from them.
  system->grid().center = {4, 4, 0};
  system->Scan();
  SceneObject* pet = SceneObject::Create("pet");
  pet->transform()->SetPosition({0.5f, 0.5f, 0});
  pet->AddComponent<Seeker>();
  auto* ai = pet->AddComponent<AIPathEx>();
  ai->canSearch = false;
  ai->maxSpeed = 5;
  ai->m_targetReachedTag = "PET_ARRIVED";
  ai->destination = {6.5f, 0.5f, 0};
  ASSERT_TRUE(ai->SearchPath());
  Strings all;
  // 6 units at speed 5 take about 1.2 seconds, or 36 frames. The rest of the 120 frames would show
  // a tag sent twice.
  for (int i = 0; i < 120; ++i) {
    e.Step();
    for (auto& s : events.Take()) all.push_back(s);
  }
  EXPECT_EQ(all, (Strings{"PET_ARRIVED"}));
  EXPECT_TRUE(ai->m_targetReachedTag.empty());
  ai->destination = {0.5f, 0.5f, 0};
  ai->SearchPath();
  // The way back is as long, so the same number of frames covers the arrival; events pile up in
  // Lua until the single Take.
  for (int i = 0; i < 120; ++i) e.Step();
  EXPECT_TRUE(events.Take().empty()) << "a cleared tag sends nothing on the next arrival";
}

TEST(PlaceholderTileStripes, ScrollPerFrameAndWallMarkersOnlyVertically) {
  Engine e({1.0 / 60, true});
  SceneObject* marker = SceneObject::Create("marker");
  for (const char* n : {"up", "center"}) {
    SceneObject* c = SceneObject::Create(n);
    c->transform()->SetParent(marker->transform(), false);
    c->AddComponent<SpriteRenderer>();
  }
  auto* tile = marker->AddComponent<Game::World::PlaceholderTile>();
  Material up("stripes"), center("edge");
  tile->SetData({1, 2, 0}, 10, &up, &center, nullptr, {1, 1, 1, 0.5f}, {0, 1, 0, 1}, {1, 0, 0, 1}, true);
  // Of the three colours passed, the last one reaches the line colour of both materials.
  EXPECT_EQ(center.GetColor("_LineColor"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(up.GetColor("_LineColor"), (Color{1, 0, 0, 1}));
  for (int i = 0; i < 3; ++i) e.Step();
  // Three frames of 0.005 each; z and w of this vector are the horizontal and vertical offsets.
  EXPECT_NEAR(up.GetVector("_MainTexB_ST").w, 0.015f, 1e-6);
  EXPECT_EQ(up.GetVector("_MainTexB_ST").z, 0) << "a wall marker scrolls only vertically";
  EXPECT_NEAR(center.GetVector("_MainTexB_ST").w, 0.015f, 1e-6);
  // The offset reaches 1 after about 200 frames (a per-frame step, not per second) and starts again.
  int frames = 3;
  float last = tile->offset.y;
  // The offset only grows until it starts again, so the first drop ends the loop; the 300 stops it
  // should no drop come. The count starts at 3 for the frames already run above.
  while (tile->offset.y >= last && frames < 300) {
    last = tile->offset.y;
    e.Step();
    ++frames;
  }
  EXPECT_GE(frames, 200);
  EXPECT_LE(frames, 202);
  EXPECT_EQ(tile->offset.y, 0);
}

}  // namespace
