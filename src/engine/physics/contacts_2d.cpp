/*
 * Turns box, circle and polygon colliders into world polygons and tests them edge against edge to
 * find which ones touch. Step, run by the frame hook, moves the bodies, gathers the colliders they
 * carry, tests those against the active ones and compares the outcome with the pair table left by
 * the previous step. That table and the frame counter are static state shared by all calls: a pair
 * stamped with the current frame still touches, an older stamp means its contact has ended.
 * Messages are queued during the scan and sent once the table is settled.
 */
#include "engine/physics/contacts_2d.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/polygon_collider_2d.h"

namespace engine {

Vector2 Contacts2D::gravity{0, -9.81f};

namespace {

// lo and hi bound all paths together; without any points both stay at zero.
struct Outline {
  std::vector<std::vector<Vector2>> paths;
  Vector2 lo{0, 0}, hi{0, 0};
};

Outline MakeOutline(const Collider2D& c) {
  Outline o;
  Contacts2D::WorldOutline(c, o.paths);
  bool first = true;
  for (const auto& p : o.paths)
    for (Vector2 v : p) {
      // The first vertex seeds both corners; growing from the zero defaults would stretch the box
      // to include the world origin.
      if (first) o.lo = o.hi = v, first = false;
      o.lo = {std::min(o.lo.x, v.x), std::min(o.lo.y, v.y)};
      o.hi = {std::max(o.hi.x, v.x), std::max(o.hi.y, v.y)};
    }
  return o;
}

// Each cross product tells on which side of one segment an end of the other lies; opposite signs
// for both segments mean a proper crossing. For (0,0)-(2,2) against (0,2)-(2,0) the four values
// are -4, 4, 4, -4, so they cross.
bool SegmentsCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
  auto cross = [](Vector2 o, Vector2 p, Vector2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
  const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto on = [](Vector2 p, Vector2 q, Vector2 r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
  };
  // A zero means the end lies on the other segment's line, and the range check tells whether it
  // lies within the segment. This makes touching count, while (0,0)-(1,0) and (2,0)-(3,0), all
  // zeros, stay apart.
  return (d1 == 0 && on(c, d, a)) || (d2 == 0 && on(c, d, b)) || (d3 == 0 && on(a, b, c)) || (d4 == 0 && on(a, b, d));
}

bool OutlinesOverlap(const Outline& a, const Outline& b, const Collider2D& ca, const Collider2D& cb) {
  // Cheap rejection before testing every edge against every edge. The comparisons are strict so
  // that boxes which merely share a border still get the exact test.
  if (a.hi.x < b.lo.x || b.hi.x < a.lo.x || a.hi.y < b.lo.y || b.hi.y < a.lo.y) return false;
  for (const auto& pa : a.paths)
    for (size_t i = 0; i < pa.size(); ++i)
      for (const auto& pb : b.paths)
        for (size_t j = 0; j < pb.size(); ++j)
          if (SegmentsCross(pa[i], pa[(i + 1) % pa.size()], pb[j], pb[(j + 1) % pb.size()])) return true;
  // No edges cross: one lies wholly inside the other, or they are apart.
  for (const auto& pa : a.paths)
    if (!pa.empty() && cb.OverlapPoint(pa[0])) return true;
  // Either shape may be the inner one, so both directions are tried. One vertex per path is
  // enough, because without a crossing a path cannot be partly inside.
  for (const auto& pb : b.paths)
    if (!pb.empty() && ca.OverlapPoint(pb[0])) return true;
  return false;
}

// The nearest body on the collider's object or above it, simulated or not; null for plain scenery.
Rigidbody2D* BodyOf(const Collider2D* c) {
  for (Transform* t = c->transform(); t; t = t->parent())
    if (auto* b = t->sceneObject()->GetComponent<Rigidbody2D>()) return b;
  return nullptr;
}

// What is remembered of a touching pair between steps. The sides are held as Ref because a
// collider may be destroyed before its exit is reported.
struct PairState {
  Ref<Collider2D> a, b;
  bool trigger = false;
  uint64_t frame = 0;  // last frame the pair touched
};

std::unordered_map<uint64_t, PairState>& Pairs() {
  static std::unordered_map<uint64_t, PairState> pairs;
  return pairs;
}
uint64_t g_frame = 0;

// The smaller id goes in the high half, so both orders give one key: ids 7 and 3 yield (3 << 32) |
// 7 either way.
uint64_t PairKey(const Collider2D* a, const Collider2D* b) {
  uint32_t x = static_cast<uint32_t>(a->GetInstanceID()), y = static_cast<uint32_t>(b->GetInstanceID());
  if (x > y) std::swap(x, y);
  return (uint64_t(x) << 32) | y;
}

// Calls f for the receivers on the collider's own object. A body further up the hierarchy does not
// get the messages of colliders on its children.
template <typename F>
void EachReceiver(Collider2D* c, F&& f) {
  if (!c) return;
  SceneObject* o = c->sceneObject();
  // Copy first: a receiver may add or remove components.
  std::vector<Ref<Component>> list;
  for (const auto& comp : o->components())
    if (dynamic_cast<ContactReceiver2D*>(comp.get())) list.emplace_back(comp.get());
  // An earlier receiver may have destroyed a later one, so each is checked again just before its
  // call.
  for (auto& r : list)
    if (Component* comp = r.get(); comp && !comp->destroyRequested()) f(*dynamic_cast<ContactReceiver2D*>(comp));
}

enum class Moment { Enter, Stay, Exit };

void Report(Collider2D* self, Collider2D* other, bool trigger, Moment m) {
  if (trigger) {
    EachReceiver(self, [&](ContactReceiver2D& r) {
      if (m == Moment::Enter) r.OnTriggerEnter2D(other);
      else if (m == Moment::Stay) r.OnTriggerStay2D(other);
      else r.OnTriggerExit2D(other);
    });
    return;
  }
  Collision2D c{other, self, other ? BodyOf(other) : nullptr};
  EachReceiver(self, [&](ContactReceiver2D& r) {
    if (m == Moment::Enter) r.OnCollisionEnter2D(c);
    else if (m == Moment::Stay) r.OnCollisionStay2D(c);
    else r.OnCollisionExit2D(c);
  });
}

// Either body may be null. A kinematic body against a wall without a body therefore reports
// nothing unless it is a trigger pair or the body uses full kinematic contacts.
bool Reports(const Rigidbody2D* ba, const Rigidbody2D* bb, bool trigger) {
  if (trigger) return true;
  auto dynamic = [](const Rigidbody2D* b) { return b && b->bodyType == Rigidbody2D::BodyType::Dynamic; };
  auto fullKinematic = [](const Rigidbody2D* b) { return b && b->isKinematic() && b->useFullKinematicContacts; };
  return dynamic(ba) || dynamic(bb) || fullKinematic(ba) || fullKinematic(bb);
}

DefaultHook g_hook(FramePhase::Animate, HookRank::Physics, "physics2d contacts", [] {
  Contacts2D::Step(Time::frameTime());
});

}  // namespace

// Points are offset locally and then transformed, so rotation and scale apply to the offset too.
// Paths are left open: users join the last point to the first. An unknown collider type yields no
// paths.
void Contacts2D::WorldOutline(const Collider2D& c, std::vector<std::vector<Vector2>>& out) {
  out.clear();
  const Transform* t = c.transform();
  const float z = t->position().z;
  auto world = [&](Vector2 local) {
    const Vector3 w = t->TransformPoint(Vector3{local.x + c.offset.x, local.y + c.offset.y, 0});
    (void)z;
    return Vector2{w.x, w.y};
  };
  if (auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
    const float hx = box->size.x * 0.5f, hy = box->size.y * 0.5f;
    out.push_back({world({-hx, -hy}), world({hx, -hy}), world({hx, hy}), world({-hx, hy})});
  } else if (auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
    std::vector<Vector2> p;
    for (int i = 0; i < 24; ++i) {
      // Points lie 15 degrees apart on the circle, so edge middles fall about 0.9% of the radius
      // inside it. An uneven scale turns the outline into an ellipse.
      const float a = i * 2 * Mathf::PI / 24;
      p.push_back(world({circle->radius * std::cos(a), circle->radius * std::sin(a)}));
    }
    out.push_back(std::move(p));
  } else if (auto* poly = dynamic_cast<const PolygonCollider2D*>(&c)) {
    for (const auto& path : poly->paths()) {
      std::vector<Vector2> p;
      p.reserve(path.size());
      for (Vector2 v : path) p.push_back(world(v));
      out.push_back(std::move(p));
    }
  }
}

bool Contacts2D::Overlap(const Collider2D& a, const Collider2D& b) {
  return OutlinesOverlap(MakeOutline(a), MakeOutline(b), a, b);
}

// Drops the pairs without sending exits; pairs that still touch will enter again at the next step.
void Contacts2D::Reset() { Pairs().clear(); }

namespace {

// The colliders a body carries: on its object and below, down to objects with a body of their own.
void CollectColliders(SceneObject* o, Rigidbody2D* body, std::unordered_map<const Collider2D*, Rigidbody2D*>& owner,
                      std::vector<Collider2D*>& out, bool root) {
  // A child with its own body ends the descent. If that body is simulated, its own call collects
  // these colliders; if not, they count as having no body.
  if (!root && o->GetComponent<Rigidbody2D>()) return;
  for (Collider2D* c : o->GetComponents<Collider2D>()) {
    owner[c] = body;
    out.push_back(c);
  }
  Transform* t = o->transform();
  for (int i = 0; i < t->childCount(); ++i) CollectColliders(t->GetChild(i)->sceneObject(), body, owner, out, false);
}

}  // namespace

void Contacts2D::Step(float dt) {
  ++g_frame;
  auto& pairs = Pairs();
  const auto& bodyList = Rigidbody2D::all();
  // With pairs left over the step must still run, or the exits after the last body is gone would
  // never be sent.
  if (bodyList.empty() && pairs.empty()) return;  // nothing moves by itself and nothing touched
  std::vector<Ref<Rigidbody2D>> moving(bodyList.begin(), bodyList.end());
  for (auto& b : moving)
    if (b && b->simulated) b->Step(dt, gravity);

  // Which collider belongs to which simulated body, and the colliders of bodies.
  std::unordered_map<const Collider2D*, Rigidbody2D*> owner;
  std::vector<Collider2D*> carried;
  for (Rigidbody2D* b : Rigidbody2D::all())
    if (b->simulated && !b->destroyRequested()) CollectColliders(b->sceneObject(), b, owner, carried, true);
  const auto& all = Physics2D::colliders();
  std::vector<Collider2D*> active;
  std::unordered_map<const Collider2D*, size_t> order;  // pairs report the earlier-enabled side first
  for (Collider2D* c : all)
    if (c->isActiveAndEnabled()) {
      order.emplace(c, active.size());
      active.push_back(c);
    }
  // Outlines are built on first use and kept for this scan only. References into an unordered_map
  // survive its growth, which the overlap call holding two of them at once relies on.
  std::unordered_map<const Collider2D*, Outline> outlines;
  auto outlineOf = [&](Collider2D* c) -> const Outline& {
    auto it = outlines.find(c);
    if (it == outlines.end()) it = outlines.emplace(c, MakeOutline(*c)).first;
    return it->second;
  };
  auto bodyOf = [&](const Collider2D* c) -> Rigidbody2D* {
    auto it = owner.find(c);
    return it == owner.end() ? nullptr : it->second;
  };
  struct Event {
    Collider2D *a, *b;
    bool trigger;
    Moment m;
  };
  std::vector<Event> events;
  for (Collider2D* a : carried) {
    if (!a->isActiveAndEnabled()) continue;
    Rigidbody2D* ba = bodyOf(a);
    for (Collider2D* b : active) {
      if (a == b) continue;
      Rigidbody2D* bb = bodyOf(b);
      if (ba == bb) continue;  // one body's own colliders
      const bool trigger = a->isTrigger || b->isTrigger;
      // A skipped pair is not stamped, so one that touched before and no longer qualifies gets an
      // exit below even if its shapes still overlap.
      if (!Reports(ba, bb, trigger)) continue;
      const uint64_t key = PairKey(a, b);
      if (auto it = pairs.find(key); it != pairs.end() && it->second.frame == g_frame) continue;  // seen from b
      if (!OutlinesOverlap(outlineOf(a), outlineOf(b), *a, *b)) continue;
      auto [it, fresh] = pairs.try_emplace(key);
      PairState& s = it->second;
      // The pair keeps one order, whichever side found it.
      Collider2D* first = order[a] < order[b] ? a : b;
      Collider2D* second = first == a ? b : a;
      // The trigger flag is fixed at enter. Changing isTrigger during a contact does not switch
      // its stay and exit to the other kind of message.
      if (fresh) {
        s.a = first;
        s.b = second;
        s.trigger = trigger;
      }
      s.frame = g_frame;
      events.push_back({first, second, s.trigger, fresh ? Moment::Enter : Moment::Stay});
    }
  }
  // Exits are queued behind all enters and stays, so a receiver hears of new contacts before the
  // ended ones of the same frame.
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.frame != g_frame) {
      events.push_back({it->second.a.get(), it->second.b.get(), it->second.trigger, Moment::Exit});
      it = pairs.erase(it);
    } else {
      ++it;
    }
  }
  // Reported after the scan, so receivers that move or destroy things do not disturb it.
  for (const Event& e : events) {
    // In an exit either side may be null; the side that remains still gets its message, with a
    // null other.
    Ref<Collider2D> a(e.a), b(e.b);
    if (a) Report(a.get(), b.get(), e.trigger, e.m);
    if (b) Report(b.get(), a.get(), e.trigger, e.m);
  }
}

}  // namespace engine
