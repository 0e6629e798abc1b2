#pragma once
// A curve of key frames over time: cubic Hermite between keys, flat before the first and after the
// last. Infinite tangents make a step (the value holds until the next key).
#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class AnimationCurve {
 public:
  enum class Interpolation { Linear = 0, Smooth = 1, Constant = 2 };

  AnimationCurve() = default;
  // Keys in any order; tangents computed for the interpolation.
  AnimationCurve(std::vector<Keyframe> keys, Interpolation interpolation);

  // Keys with authored tangents, kept as given.
  static AnimationCurve WithTangents(std::vector<Keyframe> keys);

  float Evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  float lastTime() const { return keys_.empty() ? 0 : keys_.back().time; }
  // Adds a key keeping time order and recomputes the tangents of the curve's interpolation.
  void AddKey(float time, float value);

 private:
  void ComputeTangents();
  bool authored_ = false;
  std::vector<Keyframe> keys_;
  Interpolation interpolation_ = Interpolation::Linear;
  mutable size_t hint_ = 0;  // segment of the last evaluation: playback moves forward in small steps
};

}  // namespace engine
