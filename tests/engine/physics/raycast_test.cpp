// Ray casts against placed, turned and scaled 3D and 2D colliders, with layer masks and triggers.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace {

using namespace engine;

// Builds scenes of two or three colliders and checks which one a ray or point finds, and where.
// Make creates an object, sets its local position, scale and turn, then adds the collider, so
// sizes in the tests are a unit shape times the scale. The queries run with no engine step after
// the set-up, so changes to layers, flags and enabled state must count at once.
template <typename C>
C* Make(const char* name, Vector3 position, Vector3 scale = {1, 1, 1}, Vector3 euler = {0, 0, 0}) {
  SceneObject* o = SceneObject::Create(name);
  o->transform()->SetLocalPosition(position);
  o->transform()->SetLocalScale(scale);
  o->transform()->SetLocalEulerAngles(euler);
  return o->AddComponent<C>();
}

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Physics3D, RaysHitBoxesAndSpheresWhereTheyEnter) {
  Engine engine;
  auto* box = Make<BoxCollider>("box", {0, 0, 10}, {2, 2, 2});     // spans z 9..11
  // The turn points an upright edge at the ray, half a diagonal (0.7071) in front of the centre,
  // so the hit is at z 9.2929.
  auto* turned = Make<BoxCollider>("turned", {5, 0, 10}, {1, 1, 1}, {0, 45, 0});
  auto* ball = Make<SphereCollider>("ball", {0, 5, 10}, {4, 4, 4});  // radius 2
  (void)box;
  (void)turned;
  (void)ball;
  // The 8.5 limit falls short of the box face at z 9. At x 1.2 a ray clears the box, which ends at
  // x 1, and the turned one, which begins at 5 - 0.7071 = 4.2929.
  struct Case {
    Vector3 origin, direction;
    float maxDistance;
    const char* hit;  // null: no hit
    Vector3 point, normal;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 1}, 100, "box", {0, 0, 9}, {0, 0, -1}},
      {{0, 0, 20}, {0, 0, -1}, 100, "box", {0, 0, 11}, {0, 0, 1}},
      {{0, 0, 0}, {0, 0, 1}, 8.5f, nullptr, {}, {}},                   // too short
      {{0, 0, 0}, {0, 0, -1}, 100, nullptr, {}, {}},                   // pointing away
      {{0, 5, 0}, {0, 0, 1}, 100, "ball", {0, 5, 8}, {0, 0, -1}},
      {{0, 5, 10}, {1, 0, 0}, 100, "ball", {0, 5, 10}, {-1, 0, 0}},    // starts inside: at 0
      {{5, 0, 0}, {0, 0, 1}, 100, "turned", {5, 0, 10 - 0.70710678f}, {-0.70710678f, 0, -0.70710678f}},
      {{1.2f, 0, 0}, {0, 0, 1}, 100, nullptr, {}, {}},                 // between box and the turned one
  };
  for (auto& c : cases) {
    RaycastHit hit;
    bool ok = Physics::Raycast(c.origin, c.direction, hit, c.maxDistance);
    // Ends the test on a wrong outcome, because hit.collider is dereferenced below and is only
    // meaningful after a hit.
    ASSERT_EQ(ok, c.hit != nullptr) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
    if (!ok) continue;
    EXPECT_EQ(hit.collider->sceneObject()->name(), c.hit);
    ExpectNear(hit.point, c.point);
    ExpectNear(hit.normal, c.normal);
    EXPECT_NEAR(hit.distance, Vector3::Distance(c.origin, c.point), 1e-4);
  }
}

TEST(Physics3D, NearestFirstAndMasksTriggersAndDisabledColliders) {
  Engine engine;
  auto* near = Make<BoxCollider>("near", {0, 0, 5});
  auto* far = Make<SphereCollider>("far", {0, 0, 10});
  auto all = Physics::RaycastAll(Ray{{0, 0, 0}, {0, 0, 1}});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, near);
  EXPECT_EQ(all[1].collider, far);
  RaycastHit hit;
  near->sceneObject()->SetLayer(10);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 10));  // only layer 10
  EXPECT_EQ(hit.collider, near);
  near->sceneObject()->SetLayer(2);  // "Ignore Raycast" is out of the default mask
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, far);
  // The collider stays a trigger from here on, so queriesHitTriggers must go back to true below,
  // or the later misses would prove nothing about disabling and destroying.
  far->isTrigger = true;
  Physics::queriesHitTriggers = false;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  Physics::queriesHitTriggers = true;
  far->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Enabled again so that the last miss can come only from destroying the object.
  far->SetEnabled(true);
  Object::DestroyImmediate(far->sceneObject());
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST(Physics2D, PointsAndRaysAgainstBoxesAndCircles) {
  Engine engine;
  auto* box = Make<BoxCollider2D>("box", {10, 0, 0}, {2, 1, 1});  // 2 x 1 world units
  auto* circle = Make<CircleCollider2D>("circle", {0, 10, 0}, {2, 2, 1});  // radius 1
  auto* turned = Make<BoxCollider2D>("turned", {-10, 0, 0}, {1, 1, 1}, {0, 0, 45});
  circle->offset = Vector2{0.25f, 0};  // local units: 0.5 in world
  // The offset circle spans x -0.5..1.5, so 1.4 is inside and -0.6 outside. The turned box is a
  // diamond reaching 0.7071 from its centre: (-9.4, 0.4) lies within its bounding box, but 0.6 +
  // 0.4 = 1 puts it outside.
  struct PointCase {
    Vector2 p;
    Collider2D* expected;
  } points[] = {
      {{10.9f, 0.4f}, box}, {{11.1f, 0}, nullptr}, {{10, 0.6f}, nullptr}, {{1.4f, 10}, circle}, {{-0.6f, 10}, nullptr},
      {{-10, 0.7f}, turned}, {{-9.4f, 0.4f}, nullptr},
  };
  for (auto& c : points) EXPECT_EQ(Physics2D::OverlapPoint(c.p), c.expected) << c.p.x << "," << c.p.y;

  RaycastHit2D h = Physics2D::Raycast({0, 0}, {1, 0});
  ASSERT_EQ(h.collider, box);
  EXPECT_NEAR(h.point.x, 9, 1e-4);
  EXPECT_NEAR(h.distance, 9, 1e-4);
  EXPECT_NEAR(h.normal.x, -1, 1e-4);
  // Starts at x 0.5 to pass through the offset centre, entering at y 10 - 1 = 9.
  h = Physics2D::Raycast({0.5f, 0}, {0, 1});
  ASSERT_EQ(h.collider, circle);
  EXPECT_NEAR(h.point.y, 9, 1e-4);
  EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 8.5f).collider, nullptr);

  // A ray from a camera in front of the plane finds the collider under the screen point.
  std::vector<RaycastHit2D> hits;
  // The distance runs along the 3D ray, from z -10 to the colliders' plane at z 0.
  Physics2D::GetRayIntersectionAll(Ray{{10.5f, 0.2f, -10}, {0, 0, 1}}, 100, Physics::kDefaultRaycastLayers, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].collider, box);
  EXPECT_NEAR(hits[0].distance, 10, 1e-4);
}

}  // namespace
