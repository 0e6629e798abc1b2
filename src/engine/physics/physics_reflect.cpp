// Colliders and ray casts for scripts and templates: Engine.Physics, Engine.Physics2D,
// Engine.BoxCollider, Engine.SphereCollider, Engine.BoxCollider2D, Engine.CircleCollider2D, Engine.Ray,
// Engine.RaycastHit, Engine.RaycastHit2D.
#include "engine/lua/bind.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

// A function because staticProperty binds a getter, not a constant.
int DefaultMask() { return Physics::kDefaultRaycastLayers; }

// Lua: local ok, hit = Engine.Physics.Raycast(origin, direction [, maxDistance [, layerMask]])
std::tuple<bool, std::shared_ptr<RaycastHit>> Raycast(Vector3 origin, Vector3 direction, std::optional<float> maxDistance,
                                                      std::optional<int> layerMask) {
  RaycastHit hit;
  // Arguments a script leaves out fall back to the same defaults as the C++ call: unlimited
  // distance and every layer but 2. The Physics:: prefix matters, as the plain name would find
  // this wrapper.
  if (!Physics::Raycast(origin, direction, hit, maxDistance.value_or(Physics::kInfinity),
                        layerMask.value_or(Physics::kDefaultRaycastLayers)))
    return {false, nullptr};
  // The local hit ends with this call, so the script gets a shared copy of its own.
  return {true, std::make_shared<RaycastHit>(hit)};
}
// Keeps the nearest-first order of Physics::RaycastAll. Each hit is copied into its own shared
// object, so a script can keep one after dropping the list; a miss gives an empty list.
std::vector<std::shared_ptr<RaycastHit>> RaycastAll(Vector3 origin, Vector3 direction, std::optional<float> maxDistance,
                                                    std::optional<int> layerMask) {
  std::vector<std::shared_ptr<RaycastHit>> out;
  for (auto& h : Physics::RaycastAll(Ray{origin, direction}, maxDistance.value_or(Physics::kInfinity),
                                     layerMask.value_or(Physics::kDefaultRaycastLayers)))
    out.push_back(std::make_shared<RaycastHit>(h));
  return out;
}
std::shared_ptr<RaycastHit2D> Raycast2D(Vector2 origin, Vector2 direction, std::optional<float> distance,
                                        std::optional<int> layerMask) {
  // Physics2D::Raycast reports a miss by a null collider, which becomes a null result here. Unlike
  // the 3D wrapper, there is no separate success flag.
  RaycastHit2D h = Physics2D::Raycast(origin, direction, distance.value_or(Physics::kInfinity),
                                      layerMask.value_or(Physics::kDefaultRaycastLayers));
  if (!h.collider) return nullptr;
  return std::make_shared<RaycastHit2D>(h);
}
Collider2D* OverlapPoint(Vector2 p, std::optional<int> layerMask) {
  // Where several colliders cover the point, the one with the smallest z is returned; null when
  // there is none.
  return Physics2D::OverlapPoint(p, layerMask.value_or(Physics::kDefaultRaycastLayers));
}
bool HitTriggers() { return Physics::queriesHitTriggers; }
// Changes a static flag, so the setting applies to later 3D queries from C++ as well as from
// scripts. Physics2D keeps its own flag, which this leaves alone.
void SetHitTriggers(bool v) { Physics::queriesHitTriggers = v; }

// A hit holds a bare pointer to its collider and does not keep it alive, so a stored hit should
// not be used after the collider is destroyed.
Collider* HitCollider(RaycastHit& h) { return h.collider; }
// Looked up at the time of reading, not stored in the hit. A default-made hit has no collider,
// hence the null check.
Transform* HitTransform(RaycastHit& h) { return h.collider ? h.collider->transform() : nullptr; }
Vector3 HitPoint(RaycastHit& h) { return h.point; }
Vector3 HitNormal(RaycastHit& h) { return h.normal; }
float HitDistance(RaycastHit& h) { return h.distance; }
Collider2D* Hit2DCollider(RaycastHit2D& h) { return h.collider; }
Transform* Hit2DTransform(RaycastHit2D& h) { return h.collider ? h.collider->transform() : nullptr; }
Vector2 Hit2DPoint(RaycastHit2D& h) { return h.point; }
Vector2 Hit2DNormal(RaycastHit2D& h) { return h.normal; }
float Hit2DDistance(RaycastHit2D& h) { return h.distance; }

// Normalizing here keeps Ray's rule of a unit direction: (0, 0, 5) is stored as (0, 0, 1), so
// distances along the ray are world units.
std::shared_ptr<Ray> NewRay(Vector3 origin, Vector3 direction) { return std::make_shared<Ray>(Ray{origin, direction.normalized()}); }
Vector3 RayOrigin(Ray& r) { return r.origin; }
// Bound without a setter, so a script cannot replace the direction with one that is not unit
// length; it makes a new ray instead.
Vector3 RayDirection(Ray& r) { return r.direction; }

}  // namespace

// Free functions are bound where a plain member address would not do, as with the overloaded
// Physics::Raycast or optional arguments. The collider classes name their base, which is where
// isTrigger and the 2D offset are registered. OverlapPoint is bound once on Collider2D and, being
// virtual, reaches the box or circle version.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<Physics>("Engine.Physics")
      .staticMethod<&Raycast>("Raycast")
      .staticMethod<&RaycastAll>("RaycastAll")
      .staticProperty<&DefaultMask>("DefaultRaycastLayers")
      .staticProperty<&HitTriggers, &SetHitTriggers>("queriesHitTriggers");
  ClassBuilder<Physics2D>("Engine.Physics2D")
      .staticMethod<&Raycast2D>("Raycast")
      .staticMethod<&OverlapPoint>("OverlapPoint");

  ClassBuilder<Ray>("Engine.Ray")
      .constructor<&NewRay>()
      .property<&RayOrigin>("origin")
      .property<&RayDirection>("direction");
  ClassBuilder<RaycastHit>("Engine.RaycastHit")
      .property<&HitCollider>("collider")
      .property<&HitTransform>("transform")
      .property<&HitPoint>("point")
      .property<&HitNormal>("normal")
      .property<&HitDistance>("distance");
  ClassBuilder<RaycastHit2D>("Engine.RaycastHit2D")
      .property<&Hit2DCollider>("collider")
      .property<&Hit2DTransform>("transform")
      .property<&Hit2DPoint>("point")
      .property<&Hit2DNormal>("normal")
      .property<&Hit2DDistance>("distance");

  ClassBuilder<Collider>("Engine.Collider").base<Behaviour>().field<&Collider::isTrigger>("isTrigger");
  ClassBuilder<BoxCollider>("Engine.BoxCollider")
      .base<Collider>()
      .field<&BoxCollider::center>("center")
      .field<&BoxCollider::size>("size");
  ClassBuilder<SphereCollider>("Engine.SphereCollider")
      .base<Collider>()
      .field<&SphereCollider::center>("center")
      .field<&SphereCollider::radius>("radius");
  ClassBuilder<Collider2D>("Engine.Collider2D")
      .base<Behaviour>()
      .field<&Collider2D::isTrigger>("isTrigger")
      .field<&Collider2D::offset>("offset")
      .method<&Collider2D::OverlapPoint>("OverlapPoint");
  ClassBuilder<BoxCollider2D>("Engine.BoxCollider2D").base<Collider2D>().field<&BoxCollider2D::size>("size");
  ClassBuilder<CircleCollider2D>("Engine.CircleCollider2D")
      .base<Collider2D>()
      .field<&CircleCollider2D::radius>("radius");
}

}  // namespace engine
