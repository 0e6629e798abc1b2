// 2D bodies and contacts: enter, stay and exit once per pair and frame, triggers apart from collisions,
// polygon outlines, and the zero-direction ray the furniture hit test casts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/contacts_2d.h"
#include "engine/physics/physics2d_queries.h"
#include "engine/physics/polygon_collider_2d.h"

namespace {

using namespace engine;

struct Recorder : Behaviour, ContactReceiver2D {
  std::vector<std::string>* log = nullptr;
  void Note(const char* what, Collider2D* other) {
    log->push_back(sceneObject()->name() + ":" + what + ":" + (other ? other->sceneObject()->name() : "null"));
  }
  void OnCollisionEnter2D(const Collision2D& c) override { Note("enter", c.collider); }
  void OnCollisionStay2D(const Collision2D& c) override { Note("stay", c.collider); }
  void OnCollisionExit2D(const Collision2D& c) override { Note("exit", c.collider); }
  void OnTriggerEnter2D(Collider2D* o) override { Note("tenter", o); }
  void OnTriggerStay2D(Collider2D* o) override { Note("tstay", o); }
  void OnTriggerExit2D(Collider2D* o) override { Note("texit", o); }
};

SceneObject* Box(const char* name, Vector2 at, std::vector<std::string>& log) {
  SceneObject* o = SceneObject::Create(name);
  o->transform()->SetPosition({at.x, at.y, 0});
  o->AddComponent<BoxCollider2D>();
  o->AddComponent<Recorder>()->log = &log;
  return o;
}

TEST(Contacts2D, EnterStayExitOncePerPairAndFrame) {
  Engine e({1.0 / 10, true});
  Contacts2D::Reset();
  std::vector<std::string> log;
  SceneObject* pet = Box("pet", {-3, 0}, log);
  auto* body = pet->AddComponent<Rigidbody2D>();
  body->gravityScale = 0;
  body->velocity = {10, 0};  // one unit per frame
  // A second collider on the pet's body: the pair with the wall is still two pairs, each reported once.
  Box("wall", {0, 0}, log);
  e.Step();  // x -2: apart
  e.Step();  // x -1: touching edge to edge
  EXPECT_EQ(log, (std::vector<std::string>{"pet:enter:wall", "wall:enter:pet"}));
  log.clear();
  e.Step();  // x 0: overlapping
  EXPECT_EQ(log, (std::vector<std::string>{"pet:stay:wall", "wall:stay:pet"}));
  log.clear();
  e.Step();  // 1
  log.clear();
  e.Step();  // 2: apart
  EXPECT_EQ(log, (std::vector<std::string>{"pet:exit:wall", "wall:exit:pet"}));
  log.clear();
  e.Step();
  EXPECT_TRUE(log.empty());
}

TEST(Contacts2D, TriggersKinematicBodiesAndDestroyedPartners) {
  Engine e({1.0 / 60, true});
  Contacts2D::Reset();
  std::vector<std::string> log;
  SceneObject* door = Box("door", {0, 0}, log);
  door->GetComponent<BoxCollider2D>()->isTrigger = true;
  SceneObject* pet = Box("pet", {0.5f, 0}, log);
  pet->AddComponent<Rigidbody2D>()->bodyType = Rigidbody2D::BodyType::Kinematic;
  SceneObject* chair = Box("chair", {0.5f, 0.5f}, log);  // no body: kinematic pet and chair report nothing
  (void)chair;
  e.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"door:tenter:pet", "pet:tenter:door"}));
  log.clear();
  e.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"door:tstay:pet", "pet:tstay:door"}));
  log.clear();
  Object::Destroy(door);
  e.Step();  // the door goes at the end of this frame; its pair still touched
  log.clear();
  e.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"pet:texit:null"}));
}

TEST(Polygon2D, InsideOutlinesHolesAndRays) {
  Engine e;
  SceneObject* o = SceneObject::Create("room");
  o->transform()->SetPosition({10, 0, 0});
  auto* poly = o->AddComponent<PolygonCollider2D>();
  poly->SetPath(0, {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}});
  poly->SetPath(1, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});  // a hole
  struct Case {
    Vector2 p;
    bool inside;
  } cases[] = {{{8.5f, 0}, true}, {{10, 0}, false}, {{11.5f, 1.5f}, true}, {{12.5f, 0}, false}, {{10, -1.5f}, true}};
  for (auto& c : cases) EXPECT_EQ(poly->OverlapPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
  RaycastHit2D hit;
  ASSERT_TRUE(poly->Raycast2D({0, 0}, {1, 0}, 100, hit));
  EXPECT_NEAR(hit.point.x, 8, 1e-4);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4);
  EXPECT_FALSE(poly->Raycast2D({0, 0}, {-1, 0}, 100, hit));

  // The zero-direction ray: what contains the origin, with the layer mask.
  SceneObject* sofa = SceneObject::Create("sofa");
  sofa->transform()->SetPosition({8.5f, 0, -1});
  sofa->SetLayer(9);
  sofa->AddComponent<BoxCollider2D>();
  e.Step();
  std::vector<RaycastHit2D> hits;
  Physics2DQuery::RaycastAll({8.5f, 0}, {0, 0}, 0, Physics::kDefaultRaycastLayers, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].collider->sceneObject(), sofa) << "front-most first";
  EXPECT_EQ(hits[1].collider->sceneObject(), o);
  Physics2DQuery::RaycastAll({8.5f, 0}, {0, 0}, 0, 1 << 9, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider->sceneObject(), sofa);
  Physics2DQuery::RaycastAll({10, 0}, {0, 0}, 0, Physics::kDefaultRaycastLayers, hits);
  EXPECT_TRUE(hits.empty()) << "inside the hole";
  EXPECT_EQ(Physics2DQuery::OverlapCircleAll({10, 0}, 0.9f, ~(1 << 9)).size(), 0u);
  EXPECT_EQ(Physics2DQuery::OverlapCircleAll({10, 0}, 1.1f, ~(1 << 9)).size(), 1u) << "the hole's edge";
}

}  // namespace
