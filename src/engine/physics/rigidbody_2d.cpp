/*
 * Keeps the list of living bodies and moves a body one step at a time: Awake and OnDestroy
 * maintain the list, MovePosition stores a target, and the next Step uses it up.
 */
#include "engine/physics/rigidbody_2d.h"

#include <algorithm>

#include "engine/core/transform.h"

namespace engine {

namespace {
std::vector<Rigidbody2D*>& Bodies() {
  static std::vector<Rigidbody2D*> list;
  return list;
}
}  // namespace

const std::vector<Rigidbody2D*>& Rigidbody2D::all() { return Bodies(); }
void Rigidbody2D::Awake() { Bodies().push_back(this); }
void Rigidbody2D::OnDestroy() { std::erase(Bodies(), this); }

void Rigidbody2D::MovePosition(Vector2 position) {
  hasMove_ = true;
  move_ = position;
}

void Rigidbody2D::Step(float dt, Vector2 gravity) {
  if (!simulated || bodyType == BodyType::Static) {
    // A pending move is dropped here, not kept until the body can move again.
    hasMove_ = false;
    return;
  }
  Transform* t = transform();
  Vector3 p = t->position();
  if (hasMove_) {
    hasMove_ = false;
    p.x = move_.x;
    p.y = move_.y;
  } else {
    // Velocity changes before the position, so gravity counts in the same step: from rest, gravity
    // -10 at scale 1 over 0.1 s gives velocity -1 and a move of -0.1.
    if (bodyType == BodyType::Dynamic) velocity = velocity + gravity * (gravityScale * dt);
    p.x += velocity.x * dt;
    p.y += velocity.y * dt;
  }
  if (!p.Equals(t->position())) t->SetPosition(p);
  if (angularVelocity != 0) {
    Vector3 e = t->eulerAngles();
    e.z += angularVelocity * dt;
    t->SetEulerAngles(e);
  }
}

}  // namespace engine
