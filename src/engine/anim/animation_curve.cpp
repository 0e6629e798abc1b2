/*
 * Builds key-frame curves and samples them. The constructors and AddKey all leave the keys in time
 * order, which Evaluate needs for its end checks and its binary search. Curves made with an
 * interpolation have their tangents derived again after a change of keys; authored curves keep
 * theirs. Evaluate is const yet updates the remembered segment, so sampling one curve from several
 * threads needs a lock outside.
 */
#include "engine/anim/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, Interpolation interpolation)
    : keys_(std::move(keys)), interpolation_(interpolation) {
  std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  ComputeTangents();
}

AnimationCurve AnimationCurve::WithTangents(std::vector<Keyframe> keys) {
  AnimationCurve c;
  c.keys_ = std::move(keys);
  std::stable_sort(c.keys_.begin(), c.keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  c.authored_ = true;
  return c;
}

void AnimationCurve::AddKey(float time, float value) {
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  // On an authored curve these zero tangents stay, so the new key is flat; otherwise
  // ComputeTangents replaces them.
  keys_.insert(it, Keyframe{time, value, 0, 0});
  ComputeTangents();
}

void AnimationCurve::ComputeTangents() {
  hint_ = 0;
  if (authored_) return;
  const size_t n = keys_.size();
  auto slope = [&](size_t a, size_t b) {
    float dt = keys_[b].time - keys_[a].time;
    // Two keys may share a time; a zero slope avoids dividing by zero there.
    return dt > 0 ? (keys_[b].value - keys_[a].value) / dt : 0.f;
  };
  for (size_t i = 0; i < n; ++i) {
    Keyframe& k = keys_[i];
    switch (interpolation_) {
      case Interpolation::Constant:
        k.inTangent = k.outTangent = std::numeric_limits<float>::infinity();
        break;
      case Interpolation::Linear:
        k.inTangent = i > 0 ? slope(i - 1, i) : 0;
        k.outTangent = i + 1 < n ? slope(i, i + 1) : 0;
        break;
      case Interpolation::Smooth: {
        // Ends are flat; inner keys take the slope between their neighbours.
        float t = i > 0 && i + 1 < n ? slope(i - 1, i + 1) : 0;
        k.inTangent = k.outTangent = t;
        break;
      }
    }
  }
  hint_ = 0;
}

float AnimationCurve::Evaluate(float time) const {
  const size_t n = keys_.size();
  if (n == 0) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  size_t i = hint_ < n - 1 ? hint_ : 0;
  if (!(keys_[i].time <= time && time < keys_[i + 1].time)) {
    // Finds the first key later than time, then steps back one: with keys at 0, 1, 2 and time 1.5
    // that is index 2, so segment 1.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    i = static_cast<size_t>(it - keys_.begin()) - 1;
    hint_ = i;
  }
  const Keyframe& a = keys_[i];
  const Keyframe& b = keys_[i + 1];
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
  const float dt = b.time - a.time;
  const float s = (time - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // Tangents are per second, hence the factor dt. Linear keys (0, 0) and (2, 10) have slope 5; at
  // time 1 the sum is 0 + 1.25 + 5 - 1.25 = 5.
  const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
