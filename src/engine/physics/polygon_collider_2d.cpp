/*
 * Stores a polygon as a list of closed paths and answers point and ray queries in the collider's
 * local plane. Both queries share one even-odd test over all paths together, so a path nested in
 * another cuts a hole.
 */
#include "engine/physics/polygon_collider_2d.h"

#include <cmath>
#include <stdexcept>

namespace engine {

PolygonCollider2D::PolygonCollider2D() {
  // A new polygon is a pentagon of radius about 0.5, as an outline to start editing from.
  std::vector<Vector2> p;
  for (int i = 0; i < 5; ++i) {
    // Starts at 90 degrees, so the first point is the top, (0, 0.5), and the others follow at
    // steps of 72 degrees.
    const float a = Mathf::PI * 0.5f + i * 2 * Mathf::PI / 5;
    p.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
  }
  paths_.push_back(std::move(p));
}

void PolygonCollider2D::SetPathCount(int count) {
  if (count < 0) throw std::invalid_argument("PolygonCollider2D.pathCount cannot be negative");
  paths_.resize(static_cast<size_t>(count));
}

// The empty fallback is static because the returned reference must outlive the call.
const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
  static const std::vector<Vector2> none;
  return index >= 0 && index < pathCount() ? paths_[static_cast<size_t>(index)] : none;
}

void PolygonCollider2D::SetPath(int index, std::vector<Vector2> points) {
  if (index < 0) throw std::invalid_argument("PolygonCollider2D.SetPath: index cannot be negative");
  // Skipped indices become empty paths: setting index 3 on a one-path polygon leaves 1 and 2
  // empty.
  if (index >= pathCount()) paths_.resize(static_cast<size_t>(index) + 1);
  paths_[static_cast<size_t>(index)] = std::move(points);
}

int PolygonCollider2D::GetTotalPointCount() const {
  size_t n = 0;
  for (const auto& p : paths_) n += p.size();
  return static_cast<int>(n);
}

namespace {
bool InsidePaths(const std::vector<std::vector<Vector2>>& paths, Vector2 p) {
  bool inside = false;
  for (const auto& path : paths) {
    const size_t n = path.size();
    if (n < 3) continue;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const Vector2 a = path[i], b = path[j];
      // An edge counts when its ends lie on different sides of the point's height and it crosses
      // to the right of the point. The uneven comparison rules out horizontal edges, so the
      // division never meets zero, and counts a shared vertex consistently.
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}
}  // namespace

bool PolygonCollider2D::OverlapPoint(Vector2 point) const { return InsidePaths(paths_, ToLocal(point) - offset); }

bool PolygonCollider2D::RaycastLocal(Vector2 origin, Vector2 d, float& t, Vector2& normal) const {
  const Vector2 o = origin - offset;
  if (InsidePaths(paths_, o)) {
    t = 0;
    normal = {0, 0};
    return true;
  }
  bool found = false;
  for (const auto& path : paths_) {
    const size_t n = path.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      const Vector2 a = path[i], b = path[(i + 1) % n];
      const Vector2 e{b.x - a.x, b.y - a.y};
      const float denom = d.x * e.y - d.y * e.x;
      // The ray runs parallel to this edge; its neighbours supply the hit.
      if (std::fabs(denom) < 1e-12f) continue;
      const Vector2 ao{a.x - o.x, a.y - o.y};
      const float s = (ao.x * e.y - ao.y * e.x) / denom;  // along the ray
      const float u = (ao.x * d.y - ao.y * d.x) / denom;  // along the edge
      if (s < 0 || u < 0 || u > 1) continue;
      if (!found || s < t) {
        t = s;
        normal = Vector2{e.y, -e.x}.normalized();
        // Paths may wind either way, so the normal is flipped to face against the ray.
        if (normal.x * d.x + normal.y * d.y > 0) normal = normal * -1.f;
        found = true;
      }
    }
  }
  return found;
}

}  // namespace engine
