#pragma once
// A 2D collider made of closed paths (outlines) in its local plane; a point is inside when an odd
// number of outlines enclose it, so a path inside another cuts a hole.
#include <vector>

#include "engine/physics/collider_2d.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D();
  int pathCount() const { return static_cast<int>(paths_.size()); }
  // Paths beyond the count are dropped; new ones start empty.
  void SetPathCount(int count);
  const std::vector<Vector2>& GetPath(int index) const;  // empty for an index out of range
  void SetPath(int index, std::vector<Vector2> points);  // grows the count to reach index
  // Path 0.
  const std::vector<Vector2>& points() const { return GetPath(0); }
  void SetPoints(std::vector<Vector2> points) { SetPath(0, std::move(points)); }
  int GetTotalPointCount() const;
  const std::vector<std::vector<Vector2>>& paths() const { return paths_; }

  bool OverlapPoint(Vector2 point) const override;

 protected:
  bool RaycastLocal(Vector2 origin, Vector2 direction, float& t, Vector2& normal) const override;

 private:
  std::vector<std::vector<Vector2>> paths_;
};

}  // namespace engine
