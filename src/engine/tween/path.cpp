/*
 * Samples a Catmull-Rom curve into points with running distances, and moves a transform along
 * them. DoPath creates the tween and registers it only if the target and numbers are usable. The
 * curve is built in Startup, not in the constructor, because its first point is where the
 * transform stands at that moment. Render then treats the eased progress as a fraction of the
 * total length.
 */
#include "engine/tween/path.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/quaternion.h"
#include "engine/core/transform.h"
#include "engine/tween/tweener.h"
#include "engine/tween/tweens.h"

namespace engine::tween {

Vector3 CatmullRomPath::Segment(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                                float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * ((2 * p1) + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

CatmullRomPath::CatmullRomPath(std::vector<Vector3> points, int samplesPerSegment) {
  if (samplesPerSegment < 1) samplesPerSegment = 1;
  if (points.empty()) points.push_back(Vector3{});
  samples_.push_back(points.front());
  const size_t n = points.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    // At the ends the missing neighbour is replaced by the end point itself. With three points,
    // segment 0 uses points 0, 0, 1, 2 and segment 1 uses 0, 1, 2, 2.
    const Vector3& p0 = points[i == 0 ? 0 : i - 1];
    const Vector3& p3 = points[i + 2 < n ? i + 2 : n - 1];
    // Starts at 1 because the segment's first point is already stored. Three points at 20 samples
    // per segment give 1 + 2 * 20 = 41 samples.
    for (int k = 1; k <= samplesPerSegment; ++k)
      samples_.push_back(Segment(p0, points[i], points[i + 1], p3, static_cast<float>(k) / static_cast<float>(samplesPerSegment)));
  }
  lengths_.reserve(samples_.size());
  float d = 0;
  lengths_.push_back(0);
  for (size_t i = 1; i < samples_.size(); ++i) {
    d += Vector3::Distance(samples_[i - 1], samples_[i]);
    lengths_.push_back(d);
  }
}

Vector3 CatmullRomPath::PointAt(float fraction, Vector3* direction) const {
  if (samples_.size() < 2 || length() <= 0) {
    if (direction) *direction = Vector3{};
    return samples_.empty() ? Vector3{} : samples_.back();
  }
  // The clamp holds easings that overshoot at the ends of the path.
  const float d = std::clamp(fraction, 0.f, 1.f) * length();
  // Finds the first sample beyond d. With lengths 0, 2, 5 and fraction 0.8, d is 4, i is 2 and u
  // is (4 - 2) / 3. At fraction 1 there is none beyond, so the last sample is used with u = 1.
  auto it = std::upper_bound(lengths_.begin(), lengths_.end(), d);
  size_t i = it == lengths_.end() ? lengths_.size() - 1 : static_cast<size_t>(it - lengths_.begin());
  if (i == 0) i = 1;
  const float span = lengths_[i] - lengths_[i - 1];
  const float u = span > 0 ? (d - lengths_[i - 1]) / span : 0;
  if (direction) *direction = (samples_[i] - samples_[i - 1]).normalized();
  return Vector3::LerpUnclamped(samples_[i - 1], samples_[i], u);
}

PathTween::PathTween(Transform* target, std::vector<Vector3> waypoints, float duration, bool lookAhead)
    : Tween(duration), transform_(target), waypoints_(std::move(waypoints)), lookAhead_(lookAhead) {
  SetTarget(target);
}

bool PathTween::Startup() {
  if (!transform_) return false;
  std::vector<Vector3> points;
  points.reserve(waypoints_.size() + 1);
  points.push_back(transform_->position());
  points.insert(points.end(), waypoints_.begin(), waypoints_.end());
  path_ = std::make_unique<CatmullRomPath>(std::move(points));
  return true;
}

void PathTween::Render(int, float, float eased) {
  Vector3 dir;
  transform_->SetPosition(path_->PointAt(eased, &dir));
  // A path of no length gives a zero direction, which cannot be faced; the rotation is then left
  // alone.
  if (lookAhead_ && dir.sqrMagnitude() > 0) transform_->SetRotation(Quaternion::LookRotation(dir));
}

std::shared_ptr<PathTween> DoPath(Transform* target, std::vector<Vector3> waypoints, float duration, bool lookAhead) {
  bool finite = std::isfinite(duration);
  // Must come before the waypoints are moved into the tween below.
  for (auto& p : waypoints) finite = finite && value::Finite(p);
  auto t = std::make_shared<PathTween>(target, std::move(waypoints), duration, lookAhead);
  if (!target) {
    t->KillQuietly();
    return t;
  }
  if (!finite) {
    Tweens::Refuse(*t);
    return t;
  }
  Tweens::Add(t);
  return t;
}

}  // namespace engine::tween
