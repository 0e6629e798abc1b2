#pragma once
// Paths: a Catmull-Rom curve through waypoints, sampled into a polyline (a fixed number of samples per
// segment) and travelled at constant speed by distance along it. Open paths; the end points are their
// own outer control points.
#include <memory>
#include <vector>

#include "engine/core/math/vector3.h"
#include "engine/tween/tween.h"

namespace engine {
class Transform;
}

namespace engine::tween {

class CatmullRomPath {
 public:
  static constexpr int kSamplesPerSegment = 20;
  // Through every point in order; fewer than two points make a path of length 0 at the one point.
  explicit CatmullRomPath(std::vector<Vector3> points, int samplesPerSegment = kSamplesPerSegment);
  float length() const { return lengths_.empty() ? 0 : lengths_.back(); }
  // The point at a fraction (0..1) of the length, and the direction of travel there.
  Vector3 PointAt(float fraction, Vector3* direction = nullptr) const;
  const std::vector<Vector3>& samples() const { return samples_; }
  // The curve itself between waypoints i and i+1, at t in [0, 1].
  static Vector3 Segment(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t);

 private:
  std::vector<Vector3> samples_;
  std::vector<float> lengths_;  // distance from the start to each sample
};

// Moves a transform along a path from where it stands through `waypoints` (world positions), turning
// it to face along the path when `lookAhead` is set.
class PathTween : public Tween {
 public:
  PathTween(Transform* target, std::vector<Vector3> waypoints, float duration, bool lookAhead);
  const CatmullRomPath* path() const { return path_.get(); }

 protected:
  bool Startup() override;
  void Render(int loop, float local, float eased) override;

 private:
  Transform* transform_;
  std::vector<Vector3> waypoints_;
  bool lookAhead_;
  std::unique_ptr<CatmullRomPath> path_;
};

// Registered with the tween engine; an ended tween when `target` is null or a waypoint is not a number.
std::shared_ptr<PathTween> DoPath(Transform* target, std::vector<Vector3> waypoints, float duration,
                                  bool lookAhead = true);

}  // namespace engine::tween
