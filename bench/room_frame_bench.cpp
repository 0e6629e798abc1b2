// A frame of the room, headless and without drawing: the camera with follow and panning, two tilemaps of
// 4,096 tiles, 50 furniture sprites with colliders, 5 pets walking by path-finding (new goals as they
// arrive), against a frame of the bare engine holding the same number of scene objects, each with an
// idle behaviour. Both run the same number of frames in one run.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/nav/pathfinding_system.h"
#include "engine/nav/seeker.h"
#include "engine/nav/simple_smooth_modifier.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "host/world/ai_path_ex.h"
#include "host/world/camera_follow.h"
#include "host/world/camera_move.h"
#include "host/world/room_data.h"
#include "host/world/tilemap_manager.h"

namespace {

// Measures the time per frame of two scenes with equal object counts, one full of room components
// and one of idle behaviours, so the ratio shows what the room logic costs on top of the engine.
// RunRoom builds its scene, counts the objects and hands the count back; RunBare needs that number
// and so has to run after it. Each run owns its own Engine and takes one untimed step first, which
// keeps first-frame work out of the clock. main repeats the pair three times and keeps the fastest
// of each.
constexpr int kFrames = 6000;

// The least a behaviour can do per frame: one virtual Update call and an increment, so the bare
// run shows the cost of stepping the objects themselves.
struct Idle : engine::Behaviour {
  int frames = 0;
  void Update() override { ++frames; }
};

engine::SceneObject* Child(const char* name, engine::SceneObject* parent) {
  engine::SceneObject* o = engine::SceneObject::Create(name);
  if (parent) o->transform()->SetParent(parent->transform(), false);
  return o;
}

// Returns the seconds for kFrames steps, without the building of the scene. objects receives 62:
// room, 2 tilemaps, astar, 50 furniture, focus, bounds, camera and 5 pets.
double RunRoom(int& objects) {
  engine::Engine e({1.0 / 60, true});
  // The fixed seed gives the same furniture layout in all three repetitions, so their times can be
  // compared. Spots stay in [1, 63), one unit inside the 64 x 64 room.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> spot(1, 63);
  int made = 0;
  // Objects made with a direct call to Child would be missing from the count, and the bare scene
  // would then be smaller than this one.
  auto make = [&](const char* name, engine::SceneObject* parent) {
    ++made;
    return Child(name, parent);
  };
  engine::SceneObject* room = make("room", nullptr);
  auto* manager = room->AddComponent<Game::World::TilemapManager>();
  manager->maxCeil = {64, 64};
  auto tile = std::make_shared<engine::Tile>();
  for (const char* name : {"floor", "wall"}) {
    auto* map = make(name, room)->AddComponent<engine::Tilemap>();
    map->sceneObject()->AddComponent<engine::TilemapRenderer>();
    for (int x = 0; x < 64; ++x)
      for (int y = 0; y < 64; ++y) map->SetTile({x, y, 0}, tile);
  }
  auto* system = make("astar", nullptr)->AddComponent<engine::PathfindingSystem>();
  system->grid().SetDimensions(64, 64, 1);
  system->grid().center = {32, 32, 0};
  // Bit 9 matches the SetLayer(9) of the furniture below; change both together, or the pets' grid
  // no longer sees the furniture as obstacles.
  system->grid().obstacleMask = 1 << 9;
  for (int i = 0; i < 50; ++i) {
    engine::SceneObject* f = make("furniture", room);
    f->AddComponent<Game::World::FurnitureData>()->m_id = i + 1;
    f->transform()->SetPosition({spot(rng), spot(rng), 0});
    f->AddComponent<engine::SpriteRenderer>();
    f->SetLayer(9);
    f->AddComponent<engine::BoxCollider2D>()->size = {1.5f, 1.5f};
  }
  // Has to come after the loop above, since the scan can only take in furniture that already has
  // its position, layer and collider.
  system->Scan();
  engine::SceneObject* focus = make("focus", nullptr);
  focus->AddComponent<engine::BoxCollider2D>();
  focus->transform()->SetPosition({32, 32, 0});
  auto* bounds = make("bounds", nullptr)->AddComponent<engine::BoxCollider2D>();
  bounds->transform()->SetPosition({32, 32, 0});
  bounds->size = {64, 64};
  engine::SceneObject* cam = make("camera", nullptr);
  cam->transform()->SetPosition({32, 32, -30});
  cam->AddComponent<engine::Camera>()->orthographic = true;
  cam->AddComponent<engine::BoxCollider2D>();
  auto* move = cam->AddComponent<Game::Camera::CameraMove>();
  move->m_entity = focus->transform();
  move->m_Bounds = bounds;
  cam->AddComponent<Game::Camera::CameraFollow>()->m_entity = focus->transform();
  std::vector<Game::World::AIPathEx*> pets;
  for (int i = 0; i < 5; ++i) {
    engine::SceneObject* p = make("pet", room);
    p->transform()->SetPosition({2.5f + i, 2.5f, 0});
    p->AddComponent<engine::Seeker>();
    p->AddComponent<engine::SimpleSmoothModifier>();
    auto* ai = p->AddComponent<Game::World::AIPathEx>();
    // The pets don't search by themselves; the timed loop below picks each goal and calls
    // SearchPath.
    ai->canSearch = false;
    ai->maxSpeed = 3;
    pets.push_back(ai);
  }
  objects = made;
  e.Step();
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) {
    // Choosing goals is part of the measured time. While hasPath() is false, a pet gets another
    // random goal on each frame.
    for (auto* ai : pets)
      if (!ai->hasPath() || ai->reachedEndOfPath()) {
        ai->destination = {spot(rng), spot(rng), 0};
        ai->SearchPath();
      }
    e.Step();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double RunBare(int objects) {
  engine::Engine e({1.0 / 60, true});
  for (int i = 0; i < objects; ++i) engine::SceneObject::Create("object")->AddComponent<Idle>();
  e.Step();
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) e.Step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  // Start values above any real time, so the first repetition replaces them.
  double room = 1e300, bare = 1e300;
  int objects = 0;
  for (int i = 0; i < 3; ++i) {
    room = std::min(room, RunRoom(objects));
    bare = std::min(bare, RunBare(objects));
  }
  std::printf("room frame headless (%d scene objects, 2 x 4096 tiles, 50 furniture, 5 walking pets): hearth room "
              "%.1f us, bare engine with idle behaviours %.1f us per frame, ratio %.2f\n",
              objects, room / kFrames * 1e6, bare / kFrames * 1e6, room / bare);
  return 0;
}
