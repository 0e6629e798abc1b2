#pragma once
// Animations of a skeleton: timelines of keys that pose bones and slots, fire events and reorder slots.
// Keys ease into the next with a linear, stepped or cubic Bezier curve.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/color.h"

namespace engine::skeleton {

class Skeleton;
class Attachment;
struct EventData;

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// The easing from one key to the next: percent of the way in time (0..1) to percent of the value.
struct Curve {
  CurveType type = CurveType::Linear;
  float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;  // Bezier control points, (0, 0) and (1, 1) being the ends
  float Apply(float percent) const;
};

// A fired event: its data and this key's values.
struct Event {
  const EventData* data = nullptr;
  float time = 0;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

// Replace eases the current pose toward the timeline's value; Add adds the value's difference from the
// setup pose, so several animations weighted on one track sum to their blend.
enum class MixMode { Replace, Add };

class Timeline {
 public:
  virtual ~Timeline() = default;
  // Poses `skeleton` at `time`; events keyed in (lastTime, time] are appended to `events` when given.
  virtual void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
                     MixMode mode) const = 0;
  virtual float duration() const = 0;
};

// The index of the last key at or before `time` (-1 before the first) over keys of ascending time.
template <class Key>
int KeyAt(const std::vector<Key>& keys, float time) {
  int lo = 0, hi = static_cast<int>(keys.size()) - 1, found = -1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (keys[static_cast<size_t>(mid)].time <= time) found = mid, lo = mid + 1;
    else hi = mid - 1;
  }
  return found;
}

enum class BoneProperty { Rotate, Translate, Scale, Shear };

// Rotate keys hold one value (degrees, added to the setup rotation); translate (added), scale
// (multiplying) and shear (added, degrees) two.
class BoneTimeline final : public Timeline {
 public:
  struct Key {
    float time;
    float x, y;
    Curve curve;
  };
  BoneTimeline(BoneProperty property, int bone) : property(property), bone(bone) {}
  void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
             MixMode mode) const override;
  float duration() const override { return keys.empty() ? 0 : keys.back().time; }
  // The keyed values at `time` (false before the first key).
  bool ValueAt(float time, float& x, float& y) const;

  BoneProperty property;
  int bone;
  std::vector<Key> keys;
};

class ColorTimeline final : public Timeline {
 public:
  struct Key {
    float time;
    Color color;
    Curve curve;
  };
  explicit ColorTimeline(int slot) : slot(slot) {}
  void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
             MixMode mode) const override;
  float duration() const override { return keys.empty() ? 0 : keys.back().time; }
  int slot;
  std::vector<Key> keys;
};

// Discrete: shows the keyed attachment (empty name: none) once the weight reaches one half.
class AttachmentTimeline final : public Timeline {
 public:
  struct Key {
    float time;
    std::string name;
  };
  explicit AttachmentTimeline(int slot) : slot(slot) {}
  void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
             MixMode mode) const override;
  float duration() const override { return keys.empty() ? 0 : keys.back().time; }
  int slot;
  std::vector<Key> keys;
};

// Vertex positions of one mesh: per key the whole deform array (unweighted: the vertices themselves;
// weighted: offsets per influence).
class DeformTimeline final : public Timeline {
 public:
  struct Key {
    float time;
    std::vector<float> vertices;
    Curve curve;
  };
  DeformTimeline(int slot, std::shared_ptr<Attachment> attachment) : slot(slot), attachment(std::move(attachment)) {}
  void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
             MixMode mode) const override;
  float duration() const override { return keys.empty() ? 0 : keys.back().time; }
  int slot;
  std::shared_ptr<Attachment> attachment;
  std::vector<Key> keys;
};

class EventTimeline final : public Timeline {
 public:
  void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
             MixMode mode) const override;
  float duration() const override { return events.empty() ? 0 : events.back().time; }
  std::vector<Event> events;  // ascending time
};

// Discrete: the slots' drawing order from a key on; an empty order is the setup order.
class DrawOrderTimeline final : public Timeline {
 public:
  struct Key {
    float time;
    std::vector<int> order;
  };
  void Apply(Skeleton& skeleton, float lastTime, float time, std::vector<const Event*>* events, float alpha,
             MixMode mode) const override;
  float duration() const override { return keys.empty() ? 0 : keys.back().time; }
  std::vector<Key> keys;
};

class Animation {
 public:
  std::string name;
  float duration = 0;
  std::vector<std::unique_ptr<Timeline>> timelines;

  // Applies every timeline at `time` (wrapped into the duration when looping, held at the end when not).
  void Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events, float alpha,
             MixMode mode) const;
};

}  // namespace engine::skeleton
