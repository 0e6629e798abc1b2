// 2D bodies, polygon colliders and the 2D queries beyond the plain ray, for scripts and templates:
// Engine.PolygonCollider2D, Engine.Rigidbody2D, and members of Engine.Physics2D (RaycastAll with a zero
// direction, OverlapPointAll, OverlapCircleAll, gravity).
#include <optional>

#include "engine/lua/bind.h"
#include "engine/physics/contacts_2d.h"
#include "engine/physics/physics2d_queries.h"
#include "engine/physics/polygon_collider_2d.h"

namespace engine {
namespace {

// These free functions take the object as first parameter so that the builder below can bind them
// as properties and methods.
int PathCount(PolygonCollider2D& c) { return c.pathCount(); }
void SetPathCount(PolygonCollider2D& c, int n) { c.SetPathCount(n); }
// Returns a copy, so editing it leaves the collider alone until SetPath is called. An index out of
// range gives an empty list.
std::vector<Vector2> GetPath(PolygonCollider2D& c, int i) { return c.GetPath(i); }
void SetPath(PolygonCollider2D& c, int i, std::vector<Vector2> p) { c.SetPath(i, std::move(p)); }
std::vector<Vector2> Points(PolygonCollider2D& c) { return c.points(); }
void SetPoints(PolygonCollider2D& c, std::vector<Vector2> p) { c.SetPoints(std::move(p)); }

int BodyTypeOf(Rigidbody2D& b) { return static_cast<int>(b.bodyType); }
// Only the numbers of the BodyType enumeration registered below are accepted. A value of 3 throws
// before the assignment, so the body keeps its old type.
void SetBodyTypeOf(Rigidbody2D& b, int v) {
  if (v < 0 || v > 2) throw std::invalid_argument("Rigidbody2D.bodyType must be 0..2");
  b.bodyType = static_cast<Rigidbody2D::BodyType>(v);
}
bool IsKinematic(Rigidbody2D& b) { return b.isKinematic(); }
void SetKinematic(Rigidbody2D& b, bool on) { b.SetKinematic(on); }

// Left-out arguments fall back to an unlimited distance and the default layers. The mask comes
// last, so giving one means filling the distance position as well.
std::vector<std::shared_ptr<RaycastHit2D>> RaycastAll(Vector2 origin, Vector2 direction, std::optional<float> distance,
                                                      std::optional<int> layerMask) {
  std::vector<RaycastHit2D> hits;
  Physics2DQuery::RaycastAll(origin, direction, distance.value_or(Physics::kInfinity),
                             layerMask.value_or(Physics::kDefaultRaycastLayers), hits);
  std::vector<std::shared_ptr<RaycastHit2D>> out;
  out.reserve(hits.size());
  // Each hit gets its own shared copy, because the local vector is gone once the call returns and
  // a script may keep a hit longer.
  for (auto& h : hits) out.push_back(std::make_shared<RaycastHit2D>(h));
  return out;
}
// The default mask applies here too, so objects on layer 2 are found only when the caller passes a
// mask that includes it.
std::vector<Collider2D*> OverlapPointAll(Vector2 p, std::optional<int> layerMask) {
  return Physics2D::OverlapPointAll(p, layerMask.value_or(Physics::kDefaultRaycastLayers));
}
std::vector<Collider2D*> OverlapCircleAll(Vector2 p, float r, std::optional<int> layerMask) {
  return Physics2DQuery::OverlapCircleAll(p, r, layerMask.value_or(Physics::kDefaultRaycastLayers));
}
Vector2 Gravity() { return Contacts2D::gravity; }
// Scripts see gravity under Physics2D, but the value lives in Contacts2D, whose Step reads it
// every frame; a change acts from the next step on.
void SetGravity(Vector2 g) { Contacts2D::gravity = g; }

}  // namespace

// The quoted names are what scripts use, so renaming one breaks its callers. bodyType and
// isKinematic go through functions, the former to check its range, while velocity and its
// neighbours bind the member itself. The BodyType numbers must stay equal to those BodyTypeOf
// returns and SetBodyTypeOf casts.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<PolygonCollider2D>("Engine.PolygonCollider2D")
      .base<Collider2D>()
      .property<&PathCount, &SetPathCount>("pathCount")
      .property<&Points, &SetPoints>("points")
      .method<&GetPath>("GetPath")
      .method<&SetPath>("SetPath")
      .method<&PolygonCollider2D::GetTotalPointCount>("GetTotalPointCount");
  ClassBuilder<Rigidbody2D>("Engine.Rigidbody2D")
      .base<Component>()
      .property<&BodyTypeOf, &SetBodyTypeOf>("bodyType")
      .property<&IsKinematic, &SetKinematic>("isKinematic")
      .field<&Rigidbody2D::velocity>("velocity")
      .field<&Rigidbody2D::angularVelocity>("angularVelocity")
      .field<&Rigidbody2D::gravityScale>("gravityScale")
      .field<&Rigidbody2D::mass>("mass")
      .field<&Rigidbody2D::simulated>("simulated")
      .field<&Rigidbody2D::useFullKinematicContacts>("useFullKinematicContacts")
      .method<&Rigidbody2D::MovePosition>("MovePosition")
      .enumeration("BodyType", {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
  ClassBuilder<Physics2D>("Engine.Physics2D")
      .staticMethod<&RaycastAll>("RaycastAll")
      .staticMethod<&OverlapPointAll>("OverlapPointAll")
      .staticMethod<&OverlapCircleAll>("OverlapCircleAll")
      .staticProperty<&Gravity, &SetGravity>("gravity");
}

}  // namespace engine
