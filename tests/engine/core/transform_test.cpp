// Placement through parents, re-parenting with and without keeping the world placement, siblings.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace {

using namespace engine;

// Compares each component with a tolerance, since rotations and inverse matrices leave small
// rounding errors in floats.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, WorldPlacementComposesParents) {
  Engine e;
  Transform* p = SceneObject::Create("p")->transform();
  Transform* c = SceneObject::Create("c")->transform();
  c->SetParent(p, false);
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalEulerAngles({0, 90, 0});
  p->SetLocalScale({2, 2, 2});
  c->SetLocalPosition({0, 0, 1});
  // +Z turned 90 degrees about +Y is +X; scaled by 2.
  ExpectNear(c->position(), {12, 0, 0});
  ExpectNear(c->InverseTransformPoint(c->position()), {0, 0, 0});
  // Back through the parent: (12,0,0) less its position is (2,0,0), halved by the scale and turned
  // back to (0,0,1).
  ExpectNear(p->InverseTransformPoint({12, 0, 0}), {0, 0, 1});
  ExpectNear(c->forward(), {1, 0, 0});
  // Moving the parent moves the child (cached matrices are invalidated).
  p->SetLocalPosition({0, 5, 0});
  // The child's position was read before the move, so a stale matrix would still give 12 for x.
  // The offset of (2,0,0) from the parent is unchanged.
  ExpectNear(c->position(), {2, 5, 0});
  // A world position is set under a turned and scaled parent, so it has to be converted to a local
  // one first.
  c->SetPosition({0, 0, 0});
  ExpectNear(c->position(), {0, 0, 0});
}

TEST(Transform, ReparentKeepsOrResetsWorldPlacement) {
  Engine e;
  Transform* p = SceneObject::Create("p")->transform();
  p->SetLocalPosition({5, 5, 5});
  p->SetLocalScale({2, 2, 2});
  Transform* c = SceneObject::Create("c")->transform();
  c->SetLocalPosition({1, 2, 3});
  c->SetParent(p, true);
  ExpectNear(c->position(), {1, 2, 3});
  // World minus parent position, divided by the parent's scale: (1-5)/2 = -2, (2-5)/2 = -1.5,
  // (3-5)/2 = -1.
  ExpectNear(c->localPosition(), {-2, -1.5f, -1});
  ExpectNear(c->lossyScale(), {1, 1, 1});
  // Without keeping the placement the local values stay as they are, and with no parent they
  // become the world position.
  c->SetParent(nullptr, false);
  ExpectNear(c->position(), {-2, -1.5f, -1});
  EXPECT_EQ(p->childCount(), 0);
  // A transform never becomes a child of its own descendant.
  c->SetParent(p);
  // The request is ignored without an error, and `p` stays a root.
  p->SetParent(c);
  EXPECT_EQ(p->parent(), nullptr);
}

TEST(Transform, SiblingOrderAndScenesRoots) {
  Engine e;
  Transform* p = SceneObject::Create("p")->transform();
  Transform* a = SceneObject::Create("a")->transform();
  Transform* b = SceneObject::Create("b")->transform();
  Transform* c = SceneObject::Create("c")->transform();
  for (Transform* t : {a, b, c}) t->SetParent(p);
  // The order is now c, a, b, which puts `a` at index 1.
  c->SetAsFirstSibling();
  EXPECT_EQ(p->GetChild(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  // An index past the end is clamped to the last place: c, b, a.
  a->SetSiblingIndex(99);
  EXPECT_EQ(p->GetChild(2), a);
  EXPECT_EQ(p->GetChild(3), nullptr);
  // Only objects without a parent count as roots, so the three children are left out until `b` is
  // detached.
  EXPECT_EQ(World::Current().activeScene().rootCount(), 1);
  b->SetParent(nullptr);
  EXPECT_EQ(World::Current().activeScene().rootCount(), 2);
}

}  // namespace
