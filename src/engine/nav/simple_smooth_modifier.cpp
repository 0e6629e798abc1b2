/*
 * Edits the point list through scratch vectors that are swapped in; a path of fewer than three
 * points has no inner point and is left alone.
 */
#include "engine/nav/simple_smooth_modifier.h"

#include <cmath>

namespace engine {

void SimpleSmoothModifier::Apply(Path& path) {
  std::vector<Vector3>& p = path.vectorPath;
  if (p.size() < 3) return;
  if (uniformLength && maxSegmentLength > 0) {
    std::vector<Vector3> cut;
    cut.reserve(p.size() * 2);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
      const float len = Vector3::Distance(p[i], p[i + 1]);
      // A length of 5 with a limit of 2 gives ceil(2.5) = 3 pieces; the minimum of 1 keeps
      // coincident points.
      const int pieces = std::max(1, static_cast<int>(std::ceil(len / maxSegmentLength)));
      for (int k = 0; k < pieces && cut.size() < (1u << 20); ++k)
        cut.push_back(Vector3::LerpUnclamped(p[i], p[i + 1], float(k) / float(pieces)));
    }
    cut.push_back(p.back());
    p.swap(cut);
  }
  std::vector<Vector3> next(p.size());
  for (int it = 0; it < iterations; ++it) {
    next.front() = p.front();
    next.back() = p.back();
    // Reads p and writes next, so points moved in this pass do not influence their neighbours.
    for (size_t i = 1; i + 1 < p.size(); ++i)
      next[i] = Vector3::LerpUnclamped(p[i], (p[i - 1] + p[i + 1]) * 0.5f, strength);
    p.swap(next);
  }
}

}  // namespace engine
