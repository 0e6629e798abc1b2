#pragma once
// A tween of one value through a getter and a setter: float, Vector2, Vector3, Color (component-wise)
// or Quaternion (along the shorter arc). The start value is read when the tween starts (after its
// delay); relative tweens add the end value to it; From tweens swap start and end and show the start
// at once.
#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/math/color.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/tween/tween.h"

namespace engine::tween {

namespace value {
inline float Add(float a, float b) { return a + b; }
inline Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
inline Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
inline Color Add(Color a, Color b) { return a + b; }
inline Quaternion Add(Quaternion a, Quaternion b) { return a * b; }

inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return Vector2::LerpUnclamped(a, b, t); }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vector3::LerpUnclamped(a, b, t); }
inline Color Lerp(Color a, Color b, float t) { return Color::LerpUnclamped(a, b, t); }
inline Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Quaternion::SlerpUnclamped(a, b, t); }

// The change of `loops` whole runs, for incremental loops.
inline float Step(float a, float b, int loops) { return (b - a) * static_cast<float>(loops); }
inline Vector2 Step(Vector2 a, Vector2 b, int loops) { return (b - a) * static_cast<float>(loops); }
inline Vector3 Step(Vector3 a, Vector3 b, int loops) { return (b - a) * static_cast<float>(loops); }
inline Color Step(Color a, Color b, int loops) { return (b - a) * static_cast<float>(loops); }
inline Quaternion Step(Quaternion a, Quaternion b, int loops) {
  const Quaternion d = Quaternion::Inverse(a) * b;
  Quaternion out = Quaternion::identity;
  for (int i = 0; i < loops; ++i) out = out * d;
  return out;
}
inline Quaternion ApplyStep(Quaternion v, Quaternion step) { return step * v; }
template <typename V>
V ApplyStep(V v, V step) { return v + step; }

inline float Snap(float v) { return std::round(v); }
inline Vector2 Snap(Vector2 v) { return {std::round(v.x), std::round(v.y)}; }
inline Vector3 Snap(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
inline Color Snap(Color v) { return v; }
inline Quaternion Snap(Quaternion v) { return v; }

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(Vector2 v) { return Finite(v.x) && Finite(v.y); }
inline bool Finite(Vector3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(Color v) { return Finite(v.r) && Finite(v.g) && Finite(v.b) && Finite(v.a); }
inline bool Finite(Quaternion v) { return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w); }
}  // namespace value

template <typename V>
class Tweener : public Tween {
 public:
  using Getter = std::function<V()>;
  using Setter = std::function<void(const V&)>;
  Tweener(Getter get, Setter set, V end, float duration)
      : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(end) {}

  // Plays from `from` (or the current value plus `from` when relative) to the current value.
  Tweener& From(bool relativeFrom = false) {
    from_ = true;
    fromRelative_ = relativeFrom;
    if (TargetGone()) return *this;
    started_ = Startup();
    if (!started_) KillQuietly(); else set_(start_);
    return *this;
  }
  // With a given start instead of the current value.
  Tweener& From(V start) {
    fixedStart_ = true;
    start_ = start;
    return *this;
  }
  Tweener& SetSnapping(bool on = true) { snapping_ = on; return *this; }
  const V& startValue() const { return start_; }
  const V& endValue() const { return end_; }
  // A new end, taken from the current start.
  void ChangeEndValue(V end) { end_ = end; }

 protected:
  bool Startup() override {
    if (!set_) return false;
    const V current = get_ ? get_() : start_;
    if (from_) {
      start_ = fromRelative_ || relative_ ? value::Add(current, end_) : end_;
      end_ = current;
    } else {
      if (!fixedStart_) start_ = current;
      if (relative_) end_ = value::Add(start_, end_);
    }
    return true;
  }
  void Render(int loop, float, float eased) override {
    V v = value::Lerp(start_, end_, eased);
    if (loopType_ == LoopType::Incremental && loop > 0) v = value::ApplyStep(v, value::Step(start_, end_, loop));
    if (snapping_) v = value::Snap(v);
    set_(v);
  }

 private:
  Getter get_;
  Setter set_;
  V start_{};
  V end_;
  bool from_ = false;
  bool fromRelative_ = false;
  bool fixedStart_ = false;
  bool snapping_ = false;
};

}  // namespace engine::tween
