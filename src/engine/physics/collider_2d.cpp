/*
 * Answers point and ray queries for 2D boxes and circles, and keeps the list of enabled ones.
 * Raycast2D does the work common to both shapes: it takes the ray into local space, lets
 * RaycastLocal find the entry parameter and normal, then converts these to world space and fills
 * the hit. Because the shapes work in local space, rotation and scale of the transform need no
 * handling of their own there.
 */
#include "engine/physics/collider_2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/ray_slabs.h"

namespace engine {

std::vector<Collider2D*>& EnabledColliders2D() {
  static std::vector<Collider2D*> list;
  return list;
}

void Collider2D::OnEnable() {
  auto& l = EnabledColliders2D();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
void Collider2D::OnDisable() { std::erase(EnabledColliders2D(), this); }
void Collider2D::OnDestroy() { std::erase(EnabledColliders2D(), this); }

Vector2 Collider2D::ToLocal(Vector2 world) const {
  // Uses the transform's own z, so the point lies in the collider's plane before it is converted.
  const Vector3 p = transform()->InverseTransformPoint(Vector3{world.x, world.y, transform()->position().z});
  return Vector2{p.x, p.y};
}

bool Collider2D::Raycast2D(Vector2 origin, Vector2 direction, float maxDistance, RaycastHit2D& hit) const {
  const float len = direction.magnitude();
  // A zero direction is a miss, caught before the division below.
  if (len <= 0) return false;
  const Vector2 dir = direction * (1 / len);
  const Transform* t = transform();
  const float z = t->position().z;
  const Vector3 o3 = t->InverseTransformPoint(Vector3{origin.x, origin.y, z});
  const Vector3 d3 = t->InverseTransformVector(Vector3{dir.x, dir.y, 0});
  float tl = 0;
  Vector2 nl;
  if (!RaycastLocal(Vector2{o3.x, o3.y}, Vector2{d3.x, d3.y}, tl, nl)) return false;
  // The local parameter is the same along the world ray: d3 is dir taken into local space.
  const Vector3 pw = t->TransformPoint(Vector3{o3.x + d3.x * tl, o3.y + d3.y * tl, o3.z});
  const Vector2 point{pw.x, pw.y};
  const float distance = (point - origin).magnitude();
  if (distance > maxDistance) return false;
  // RaycastLocal returns a zero normal when the ray starts inside; the hit then faces back along
  // the ray.
  Vector2 normal = dir * -1.f;
  if (nl.sqrMagnitude() > 0) {
    const Vector3 nw = t->TransformDirection(Vector3{nl.x, nl.y, 0});
    normal = Vector2{nw.x, nw.y}.normalized();
  }
  hit.collider = const_cast<Collider2D*>(this);
  hit.point = point;
  hit.normal = normal;
  hit.distance = distance;
  // A hit at 5 on a cast of 20 gives 0.25. An unlimited cast passes 3.4e38, above the bound, and
  // gets 0.
  hit.fraction = maxDistance > 0 && maxDistance < 3e38f ? distance / maxDistance : 0;
  return true;
}

bool BoxCollider2D::OverlapPoint(Vector2 point) const {
  const Vector2 p = ToLocal(point) - offset;
  // Points on the edge count as inside.
  return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f;
}

bool BoxCollider2D::RaycastLocal(Vector2 o, Vector2 d, float& t, Vector2& normal) const {
  const Vector2 lo = offset - size * 0.5f, hi = offset + size * 0.5f;
  const float os[2] = {o.x, o.y}, ds[2] = {d.x, d.y}, los[2] = {lo.x, lo.y}, his[2] = {hi.x, hi.y};
  SlabHit slab;
  if (!RaySlabs(os, ds, los, his, slab)) return false;
  const float tmin = slab.tmin;
  if (tmin < 0) {
    t = 0;
    normal = Vector2{0, 0};
    return true;
  }
  t = tmin;
  // The sign points out of the face: a ray moving along +x enters the low x side and gets (-1, 0).
  normal = slab.axis == 0 ? Vector2{slab.sign, 0} : Vector2{0, slab.sign};
  return true;
}

bool CircleCollider2D::OverlapPoint(Vector2 point) const {
  // In local space, like ray casts: a non-uniform scale stretches the circle.
  const Vector2 p = ToLocal(point) - offset;
  return p.sqrMagnitude() <= radius * radius;
}

bool CircleCollider2D::RaycastLocal(Vector2 o, Vector2 d, float& t, Vector2& normal) const {
  const Vector2 oc = o - offset;
  // The local direction need not be unit length, so a stays in the quadratic. With o = (-2.5, 0),
  // d = (0.5, 0) and radius 0.5: a = 0.25, b = -1.25, c = 6, disc = 0.0625 and t = (1.25 - 0.25) /
  // 0.25 = 4.
  const float a = d.sqrMagnitude();
  const float b = oc.x * d.x + oc.y * d.y;
  const float c = oc.sqrMagnitude() - radius * radius;
  if (c <= 0) {
    t = 0;
    normal = Vector2{0, 0};
    return true;
  }
  const float disc = b * b - a * c;
  // Outside the circle, b > 0 means moving away and disc < 0 means passing by; a <= 0 guards the
  // division.
  if (b > 0 || disc < 0 || a <= 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  const Vector2 p = oc + d * t;
  normal = p.normalized();
  return true;
}

}  // namespace engine
