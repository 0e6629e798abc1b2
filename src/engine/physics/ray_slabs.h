#pragma once
// The slab test of a ray against an axis-aligned box in N dimensions, shared by the 2D and 3D box colliders.
#include <algorithm>
#include <cmath>

namespace engine {

struct SlabHit {
  float tmin = -3.4e38f;  // entry distance along the ray (negative when the origin is inside)
  float tmax = 3.4e38f;   // exit distance
  int axis = -1;          // the axis whose face the ray enters through, -1 when none
  float sign = 0;         // that face's outward direction on the axis
};

// False when the ray misses the box or the box lies wholly behind the origin.
template <int N>
bool RaySlabs(const float (&o)[N], const float (&d)[N], const float (&lo)[N], const float (&hi)[N], SlabHit& hit) {
  for (int i = 0; i < N; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > hit.tmin) {
      hit.tmin = t1;
      hit.axis = i;
      hit.sign = s;
    }
    hit.tmax = std::min(hit.tmax, t2);
    if (hit.tmin > hit.tmax) return false;
  }
  return hit.tmax >= 0;
}

}  // namespace engine
