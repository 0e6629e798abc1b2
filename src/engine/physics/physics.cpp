/*
 * Runs ray and point queries over the lists of enabled colliders by testing them one after
 * another. Selected filters first by state, trigger flag and layer, then the collider's own shape
 * test decides. 3D rays are normalized before the tests, so distances come out in world units.
 * Queries that return several results sort them stably, so equal ones keep the order in which the
 * colliders were enabled.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {

// Defined in the collider sources and declared here by hand; the signatures must match those
// definitions.
std::vector<Collider*>& EnabledColliders();
std::vector<Collider2D*>& EnabledColliders2D();

// Process-wide switches read at each query; the 3D and 2D trigger flags are separate.
bool Physics::queriesHitTriggers = true;
bool Physics2D::queriesHitTriggers = true;
bool Physics2D::queriesStartInColliders = true;

namespace {
template <typename C>
bool Selected(const C* c, int layerMask, bool hitTriggers) {
  if (!c->isActiveAndEnabled()) return false;
  if (c->isTrigger && !hitTriggers) return false;
  // Bit n of the mask selects layer n. The default mask has bit 2 cleared, so layer 2 yields 0 and
  // is skipped. The & 31 keeps the shift within the width of an int.
  return (layerMask & (1 << (c->sceneObject()->layer() & 31))) != 0;
}
Ray Normalized(Ray r) {
  r.direction = r.direction.normalized();
  return r;
}
}  // namespace

const std::vector<Collider*>& Physics::colliders() { return EnabledColliders(); }
const std::vector<Collider2D*>& Physics2D::colliders() { return EnabledColliders2D(); }

bool Physics::Raycast(const Ray& rayIn, RaycastHit& hit, float maxDistance, int layerMask) {
  const Ray ray = Normalized(rayIn);
  // Without a direction there is no ray to follow; hit is left as the caller passed it.
  if (ray.direction.sqrMagnitude() == 0) return false;
  bool found = false;
  RaycastHit h;
  for (Collider* c : EnabledColliders()) {
    if (!Selected(c, layerMask, queriesHitTriggers) || !c->Raycast(ray, maxDistance, h)) continue;
    // The found test keeps whatever the caller had in hit out of the comparison. With the strict
    // <, the collider enabled earlier wins a tie.
    if (!found || h.distance < hit.distance) hit = h;
    found = true;
  }
  return found;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask) {
  return Raycast(Ray{origin, direction}, hit, maxDistance, layerMask);
}

void Physics::RaycastAll(const Ray& rayIn, float maxDistance, int layerMask, std::vector<RaycastHit>& out) {
  // Clears before the early return, so a reused vector never keeps old hits.
  out.clear();
  const Ray ray = Normalized(rayIn);
  if (ray.direction.sqrMagnitude() == 0) return;
  RaycastHit h;
  for (Collider* c : EnabledColliders())
    if (Selected(c, layerMask, queriesHitTriggers) && c->Raycast(ray, maxDistance, h)) out.push_back(h);
  std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
  std::vector<RaycastHit> out;
  RaycastAll(ray, maxDistance, layerMask, out);
  return out;
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> out;
  RaycastHit2D h;
  for (Collider2D* c : EnabledColliders2D()) {
    if (!Selected(c, layerMask, queriesHitTriggers)) continue;
    // With the flag off, colliders that contain the origin are left out entirely instead of
    // hitting at distance 0.
    if (!queriesStartInColliders && c->OverlapPoint(origin)) continue;
    if (c->Raycast2D(origin, direction, distance, h)) out.push_back(h);
  }
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int layerMask) {
  auto all = RaycastAll(origin, direction, distance, layerMask);
  // The list is sorted, so its front is the nearest hit. A miss is a default hit, whose collider
  // is null.
  return all.empty() ? RaycastHit2D{} : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, int layerMask) {
  std::vector<Collider2D*> out;
  for (Collider2D* c : EnabledColliders2D())
    if (Selected(c, layerMask, queriesHitTriggers) && c->OverlapPoint(point)) out.push_back(c);
  // Front-most first: the smaller z is nearer a camera looking along +z.
  std::stable_sort(out.begin(), out.end(),
                   [](Collider2D* a, Collider2D* b) { return a->transform()->position().z < b->transform()->position().z; });
  return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, int layerMask) {
  auto all = OverlapPointAll(point, layerMask);
  return all.empty() ? nullptr : all.front();
}

void Physics2D::GetRayIntersectionAll(const Ray& rayIn, float distance, int layerMask, std::vector<RaycastHit2D>& out) {
  out.clear();
  const Ray ray = Normalized(rayIn);
  for (Collider2D* c : EnabledColliders2D()) {
    if (!Selected(c, layerMask, queriesHitTriggers)) continue;
    // Where the ray meets the collider's plane: the XY plane through its transform's z.
    const float z = c->transform()->position().z;
    float t;
    // A ray parallel to the plane has no single crossing. It counts just when it runs within the
    // plane, and then its origin is the point tested.
    if (std::fabs(ray.direction.z) < 1e-12f) {
      if (std::fabs(ray.origin.z - z) > 1e-6f) continue;
      t = 0;
    } else {
      // From z -10 with direction z 0.5 to a plane at 0, t = 10 / 0.5 = 20, a length along the ray
      // because its direction is unit length.
      t = (z - ray.origin.z) / ray.direction.z;
    }
    if (t < 0 || t > distance) continue;
    const Vector3 p = ray.GetPoint(t);
    if (!c->OverlapPoint(Vector2{p.x, p.y})) continue;
    RaycastHit2D h;
    h.collider = c;
    h.point = Vector2{p.x, p.y};
    // The shape is met through its flat face, so no edge normal applies; fraction also stays 0.
    h.normal = Vector2{0, 0};
    h.distance = t;
    out.push_back(h);
  }
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
}

}  // namespace engine
