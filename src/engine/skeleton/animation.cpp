/*
 * Poses a skeleton from keyed timelines. Animation::Apply maps the time into the duration, then
 * runs the timelines in list order with the same weight and mode. Apart from events, each timeline
 * finds its key with KeyAt and changes nothing before its first key. Bone, colour and deform
 * timelines blend two neighbouring keys through Percent and Curve::Apply, while attachments and
 * draw order switch at a key. Replace starts from the pose already in the skeleton, so the order
 * in which animations are applied affects the result.
 */
#include "engine/skeleton/animation.h"

#include <cmath>

#include "engine/skeleton/skeleton.h"

namespace engine::skeleton {
namespace {

// The fraction of the way from key i to key i + 1 at `time`, eased by key i's curve.
template <class Key>
float Percent(const std::vector<Key>& keys, int i, float time) {
  // Key i must have a successor, so callers deal with the last key before calling.
  const Key& k = keys[static_cast<size_t>(i)];
  float span = keys[static_cast<size_t>(i) + 1].time - k.time;
  // Two keys at the same time leave no span to divide by and count as fully arrived.
  float t = span > 0 ? (time - k.time) / span : 1;
  return k.curve.Apply(t < 0 ? 0 : t > 1 ? 1 : t);
}

// The shortest turn from `from` to `to`, in degrees.
float Turn(float from, float to) {
  // fmod keeps the sign of the difference, hence a correction on both sides: from 350 to 10 gives
  // -340, then 20.
  float r = std::fmod(to - from, 360.f);
  if (r > 180) r -= 360;
  if (r < -180) r += 360;
  return r;
}

}  // namespace

float Curve::Apply(float p) const {
  switch (type) {
    case CurveType::Linear:
      return p;
    case CurveType::Stepped:
      return p >= 1 ? 1 : 0;
    case CurveType::Bezier:
      break;
  }
  // x(s) = 3(1-s)^2 s cx1 + 3(1-s) s^2 cx2 + s^3 is monotonic for control points in 0..1: bisect for the
  // s where x(s) = p, then take y(s).
  auto bez = [](float s, float c1, float c2) {
    float u = 1 - s;
    return 3 * u * u * s * c1 + 3 * u * s * s * c2 + s * s * s;
  };
  float lo = 0, hi = 1, s = p;
  // Each round halves the interval, so 24 of them narrow s to about 6e-8, close to what a float
  // can resolve.
  for (int i = 0; i < 24; ++i) {
    s = (lo + hi) / 2;
    if (bez(s, cx1, cx2) < p) lo = s;
    else hi = s;
  }
  return bez((lo + hi) / 2, cy1, cy2);
}

bool BoneTimeline::ValueAt(float time, float& vx, float& vy) const {
  int i = KeyAt(keys, time);
  if (i < 0) return false;
  const Key& k = keys[static_cast<size_t>(i)];
  // Past the last key its value is held; there is no next key to ease toward.
  if (static_cast<size_t>(i) + 1 == keys.size()) {
    vx = k.x, vy = k.y;
    return true;
  }
  float p = Percent(keys, i, time);
  const Key& n = keys[static_cast<size_t>(i) + 1];
  vx = k.x + (n.x - k.x) * p;
  vy = k.y + (n.y - k.y) * p;
  return true;
}

void BoneTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha, MixMode mode) const {
  float vx = 0, vy = 0;
  if (!ValueAt(time, vx, vy)) return;
  Bone& b = skeleton.bones()[static_cast<size_t>(bone)];
  const BoneData& s = *b.data;
  // Setup values and the keyed targets of the two channels.
  float sx, sy, tx, ty, *cx, *cy;
  switch (property) {
    case BoneProperty::Rotate:
      // The key is already an offset from the setup rotation, so Add uses it directly. Replace
      // takes the short way round: from 170 toward -170 at weight 0.5 the bone reaches 180, not 0.
      if (mode == MixMode::Add) b.rotation += vx * alpha;
      else b.rotation += Turn(b.rotation, s.rotation + vx) * alpha;
      return;
    case BoneProperty::Translate:
      sx = s.x, sy = s.y, tx = s.x + vx, ty = s.y + vy, cx = &b.x, cy = &b.y;
      break;
    case BoneProperty::Scale:
      // The key multiplies the setup scale: setup 2 and key 1.5 give a target of 3, so Add at
      // weight 0.5 adds 0.5.
      sx = s.scaleX, sy = s.scaleY, tx = s.scaleX * vx, ty = s.scaleY * vy, cx = &b.scaleX, cy = &b.scaleY;
      break;
    case BoneProperty::Shear:
    default:
      sx = s.shearX, sy = s.shearY, tx = s.shearX + vx, ty = s.shearY + vy, cx = &b.shearX, cy = &b.shearY;
      break;
  }
  if (mode == MixMode::Add) {
    *cx += (tx - sx) * alpha;
    *cy += (ty - sy) * alpha;
  } else {
    *cx += (tx - *cx) * alpha;
    *cy += (ty - *cy) * alpha;
  }
}

void ColorTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha, MixMode mode) const {
  int i = KeyAt(keys, time);
  if (i < 0) return;
  Color target = keys[static_cast<size_t>(i)].color;
  // Unclamped, so a Bezier curve with control values outside 0..1 can overshoot the keyed colours.
  if (static_cast<size_t>(i) + 1 < keys.size())
    target = Color::LerpUnclamped(target, keys[static_cast<size_t>(i) + 1].color, Percent(keys, i, time));
  Slot& s = skeleton.slots()[static_cast<size_t>(slot)];
  if (mode == MixMode::Add) s.color = s.color + (target - s.data->color) * alpha;
  else s.color = s.color + (target - s.color) * alpha;
}

void AttachmentTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha, MixMode) const {
  if (alpha < 0.5f) return;
  int i = KeyAt(keys, time);
  if (i < 0) return;
  const std::string& name = keys[static_cast<size_t>(i)].name;
  Slot& s = skeleton.slots()[static_cast<size_t>(slot)];
  s.SetAttachment(name.empty() ? nullptr : skeleton.GetAttachment(slot, name));
}

void DeformTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha, MixMode mode) const {
  Slot& s = skeleton.slots()[static_cast<size_t>(slot)];
  // Tests what the slot shows at this moment, so an attachment timeline earlier in the list
  // decides whether this one has any effect.
  if (!s.attachment || s.attachment->kind() != AttachmentKind::Mesh) return;
  auto* mesh = static_cast<MeshAttachment*>(s.attachment.get());
  if (!mesh->AppliesDeform(attachment.get())) return;
  int i = KeyAt(keys, time);
  if (i < 0) return;
  const size_t n = mesh->deformLength();
  // The setup: the mesh's own vertices, or no offsets for a weighted mesh.
  auto setupAt = [&](size_t k) { return mesh->weighted() ? 0.f : mesh->vertices[k]; };
  // An array of another length is refilled with the setup, so that blending starts from the mesh's
  // rest shape and not from zeros.
  if (s.deform.size() != n) {
    s.deform.resize(n);
    for (size_t k = 0; k < n; ++k) s.deform[k] = setupAt(k);
  }
  const std::vector<float>& a = keys[static_cast<size_t>(i)].vertices;
  const bool last = static_cast<size_t>(i) + 1 == keys.size();
  const std::vector<float>& b = last ? a : keys[static_cast<size_t>(i) + 1].vertices;
  float p = last ? 0 : Percent(keys, i, time);
  if (a.size() != n || b.size() != n) return;  // the reader makes every key the mesh's length
  for (size_t k = 0; k < n; ++k) {
    float target = a[k] + (b[k] - a[k]) * p;
    if (mode == MixMode::Add) s.deform[k] += (target - setupAt(k)) * alpha;
    else s.deform[k] += (target - s.deform[k]) * alpha;
  }
}

void EventTimeline::Apply(Skeleton&, float lastTime, float time, std::vector<const Event*>* out, float, MixMode) const {
  if (!out || events.empty()) return;
  auto fire = [&](float from, float to) {
    for (const Event& e : events) {
      if (e.time > to) break;
      // These point into this timeline's own list and dangle once it is changed or destroyed.
      if (e.time > from) out->push_back(&e);
    }
  };
  if (lastTime > time) {  // wrapped around the end of a loop: the rest of the last round, then from the start
    // The bound is near the largest float, so every event left in the round fires. Restarting at
    // -1 lets events keyed at 0 through the strict comparison.
    fire(lastTime, 3.4e38f);
    lastTime = -1;
  }
  fire(lastTime, time);
}

void DrawOrderTimeline::Apply(Skeleton& skeleton, float, float time, std::vector<const Event*>*, float alpha, MixMode) const {
  if (alpha < 0.5f) return;
  int i = KeyAt(keys, time);
  if (i < 0) return;
  const std::vector<int>& order = keys[static_cast<size_t>(i)].order;
  std::vector<int>& draw = skeleton.drawOrder();
  // An order whose length differs from the slot count is handled like an empty one, which keeps
  // the draw list at its own size.
  if (order.empty() || order.size() != draw.size()) {
    for (size_t k = 0; k < draw.size(); ++k) draw[k] = static_cast<int>(k);
    return;
  }
  for (size_t k = 0; k < draw.size(); ++k) draw[k] = order[k];
}

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
                      float alpha, MixMode mode) const {
  // With duration 2, a step from 1.8 to 2.3 becomes 1.8 to 0.3; lastTime being the larger is how
  // EventTimeline recognises the wrap. A negative lastTime is passed on unchanged, so events at 0
  // still lie ahead of it.
  if (loop && duration > 0) {
    time = std::fmod(time, duration);
    if (lastTime > 0) lastTime = std::fmod(lastTime, duration);
  } else if (time > duration) {
    time = duration;
  }
  for (auto& t : timelines) t->Apply(skeleton, lastTime, time, events, alpha, mode);
}

}  // namespace engine::skeleton
