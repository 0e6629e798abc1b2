#pragma once
// Contacts and triggers between 2D colliders, found once per frame after the scripts' updates (the
// animate phase, physics rank): bodies move by their velocity, then every pair of enabled colliders
// of which at least one belongs to a simulated Rigidbody2D (on its object or above) is tested. Each
// pair is reported once per frame: enter in the first frame it touches, stay in every later one,
// exit in the first frame it does not (or when one side is disabled or destroyed; the other side of
// an exit may then be null). A pair with a trigger reports trigger messages; other pairs report
// collisions when one body is dynamic (or a kinematic body asks for full kinematic contacts).
#include <vector>

#include "engine/core/math/vector2.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

struct Collision2D {
  Collider2D* collider = nullptr;     // the other collider
  Collider2D* otherCollider = nullptr;  // this side's collider
  Rigidbody2D* rigidbody = nullptr;   // the other side's body, if any
};

// Components that want the messages derive from this as well as from Component.
class ContactReceiver2D {
 public:
  virtual ~ContactReceiver2D() = default;
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnCollisionStay2D(const Collision2D&) {}
  virtual void OnCollisionExit2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
};

class Contacts2D {
 public:
  static Vector2 gravity;
  // Whether two colliders' shapes overlap now (touching counts).
  static bool Overlap(const Collider2D& a, const Collider2D& b);
  // The frame's step: move bodies by dt, then find and report the pairs. Runs from the frame hook.
  static void Step(float dt);
  // Forgets the pairs of the last frame (a new engine starts with none).
  static void Reset();
  // The world outline of a collider: its paths as world points (circles as 24-gons).
  static void WorldOutline(const Collider2D& c, std::vector<std::vector<Vector2>>& out);
};

}  // namespace engine
