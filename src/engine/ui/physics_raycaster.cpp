/*
 * Turns a pointer position into a world ray and reports the colliders it meets as raycast results.
 * Both Raycast versions get their ray from MakeRay, which asks eventCamera for a projector:
 * another component of the same object or, failing that, the raycaster's own orthographic
 * projection. The physics query fills a member buffer, and its hits are appended to the caller's
 * list in the order the query gave them.
 */
#include "engine/ui/physics_raycaster.h"

#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"

namespace engine {

const ScreenProjector* PhysicsRaycaster::eventCamera() const {
  if (!sceneObject()) return this;
  // The first match in component order wins; a component already marked for destruction is passed
  // over.
  for (auto& c : sceneObject()->components())
    if (auto* p = dynamic_cast<const ScreenProjector*>(c.get()); p && c.get() != this && !c->destroyRequested()) return p;
  return this;
}

// The stand-in orthographic camera: the screen centre is the object's position.
void PhysicsRaycaster::ScreenPointToRay(const Vector2& screen, Vector3& origin, Vector3& direction) const {
  const Transform* t = transform();
  const float h = static_cast<float>(Screen::height() > 0 ? Screen::height() : 1);
  // The screen height spans twice orthographicSize: with size 5 and 1000 pixels, a pixel is 0.01
  // units, so a point 100 pixels right of the centre starts 1 unit along the right axis.
  const float unitsPerPixel = 2 * orthographicSize / h;
  const float dx = (screen.x - static_cast<float>(Screen::width()) * 0.5f) * unitsPerPixel;
  const float dy = (screen.y - h * 0.5f) * unitsPerPixel;
  origin = t->position() + t->right() * dx + t->up() * dy;
  direction = t->forward();
}

// The inverse of ScreenPointToRay: x and y are pixels, z is the distance along the forward axis.
Vector3 PhysicsRaycaster::WorldToScreenPoint(const Vector3& world) const {
  const Transform* t = transform();
  const float h = static_cast<float>(Screen::height() > 0 ? Screen::height() : 1);
  const float pixelsPerUnit = h / (2 * orthographicSize);
  const Vector3 d = world - t->position();
  return Vector3{static_cast<float>(Screen::width()) * 0.5f + Vector3::Dot(d, t->right()) * pixelsPerUnit,
                 h * 0.5f + Vector3::Dot(d, t->up()) * pixelsPerUnit, Vector3::Dot(d, t->forward())};
}

bool PhysicsRaycaster::MakeRay(Vector2 screen, Ray& ray) const {
  Vector3 origin, direction;
  eventCamera()->ScreenPointToRay(screen, origin, direction);
  // A zero direction cannot be normalized; ray stays untouched and the callers add no results.
  if (direction.sqrMagnitude() == 0) return false;
  ray = Ray{origin, direction.normalized()};
  return true;
}

void PhysicsRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
  Ray ray;
  if (!MakeRay(data.position, ray)) return;
  Physics::RaycastAll(ray, maxDistance, eventMask, hits_);
  size_t n = hits_.size();
  // The cap keeps the front of the list, so it relies on the hits being sorted by distance. Zero
  // or a negative value means no cap.
  if (maxRayIntersections > 0 && n > static_cast<size_t>(maxRayIntersections)) n = static_cast<size_t>(maxRayIntersections);
  for (size_t i = 0; i < n; ++i) {
    const RaycastHit& h = hits_[i];
    RaycastResult r;
    r.sceneObject = h.collider->sceneObject();
    r.distance = h.distance;
    r.worldPosition = h.point;
    r.worldNormal = h.normal;
    r.screenPosition = data.position;
    results.push_back(r);
  }
}

void Physics2DRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
  Ray ray;
  if (!MakeRay(data.position, ray)) return;
  Physics2D::GetRayIntersectionAll(ray, maxDistance, eventMask, hits2D_);
  size_t n = hits2D_.size();
  if (maxRayIntersections > 0 && n > static_cast<size_t>(maxRayIntersections)) n = static_cast<size_t>(maxRayIntersections);
  for (size_t i = 0; i < n; ++i) {
    const RaycastHit2D& h = hits2D_[i];
    RaycastResult r;
    r.sceneObject = h.collider->sceneObject();
    r.distance = h.distance;
    // The point is rebuilt from the distance along the ray, and the normal is the reversed ray
    // direction, whatever the collider's outline.
    r.worldPosition = ray.GetPoint(h.distance);
    r.worldNormal = ray.direction * -1.f;
    r.screenPosition = data.position;
    results.push_back(r);
  }
}

}  // namespace engine
