/*
 * Keeps the list of enabled 3D colliders and computes where a ray enters a box or a sphere.
 * Colliders add and remove themselves through the enable, disable and destroy callbacks. Both
 * shape tests expect a unit-length world direction and write the hit just when they return true,
 * so callers may reuse one hit across colliders.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/ray_slabs.h"

namespace engine {

std::vector<Collider*>& EnabledColliders() {
  static std::vector<Collider*> list;
  return list;
}

void Collider::OnEnable() {
  auto& l = EnabledColliders();
  // The search keeps the list free of duplicates, so one collider cannot be hit twice by a cast.
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
void Collider::OnDisable() { std::erase(EnabledColliders(), this); }
// The list holds bare pointers, so a destroyed collider must leave it; erasing an absent one does
// nothing.
void Collider::OnDestroy() { std::erase(EnabledColliders(), this); }

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // Slab test in the box's local space, where it is axis aligned; distances go back to world space.
  const Transform* t = transform();
  const Matrix4x4 toLocal = t->worldToLocalMatrix();
  const Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
  // Not renormalized, so the ray parameter stays valid in both spaces. At scale 2, a ray from z -5
  // along +z becomes -2.5 and 0.5, and reaches the local face at -0.5 after t = 4.
  const Vector3 d = toLocal.MultiplyVector(ray.direction);
  const Vector3 half = size * 0.5f;
  const Vector3 lo = center - half, hi = center + half;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
  SlabHit slab;
  if (!RaySlabs(os, ds, los, his, slab)) return false;
  const float tmin = slab.tmin;
  const int axis = slab.axis;
  const float sign = slab.sign;
  // RaySlabs has already rejected boxes behind the origin, so a negative entry means the ray
  // starts inside.
  const bool inside = tmin < 0;
  const float tl = inside ? 0 : tmin;
  const Vector3 localPoint = o + d * tl;
  const Vector3 point = t->TransformPoint(localPoint);
  const float distance = Vector3::Distance(ray.origin, point);
  if (distance > maxDistance) return false;
  Vector3 n{0, 0, 0};
  if (inside || axis < 0) {
    n = ray.direction * -1.f;
  } else {
    float c[3] = {0, 0, 0};
    c[axis] = sign;
    n = t->TransformDirection(Vector3{c[0], c[1], c[2]}).normalized();
  }
  hit.collider = const_cast<BoxCollider*>(this);
  hit.point = point;
  hit.normal = n;
  hit.distance = distance;
  return true;
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Transform* t = transform();
  const Vector3 s = t->lossyScale();
  // A sphere stays a sphere under uneven scale: the largest axis sets its radius.
  const float r = radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  const Vector3 c = t->TransformPoint(center);
  const Vector3 oc = ray.origin - c;
  const float b = Vector3::Dot(oc, ray.direction);
  const float cc = Vector3::Dot(oc, oc) - r * r;
  float distance;
  if (cc <= 0) {
    distance = 0;  // starts inside
  } else {
    // From z -5 toward a sphere of radius 0.5 at the origin, b = -5 and cc = 24.75, so disc = 0.25
    // and distance = 5 - 0.5 = 4.5.
    const float disc = b * b - cc;
    if (b > 0 || disc < 0) return false;
    distance = -b - std::sqrt(disc);
  }
  if (distance > maxDistance) return false;
  hit.collider = const_cast<SphereCollider*>(this);
  hit.point = ray.GetPoint(distance);
  hit.normal = cc <= 0 ? ray.direction * -1.f : (hit.point - c).normalized();
  hit.distance = distance;
  return true;
}

}  // namespace engine
