#pragma once
// A 2D body: what makes its object's colliders take part in contacts and triggers, and, for dynamic and
// kinematic bodies, moves the object by its velocity every frame (dynamic bodies also fall by gravity).
// There is no collision response: bodies pass through each other and only report the contact.
#include "engine/core/component.h"
#include <vector>

#include "engine/core/math/vector2.h"

namespace engine {

class Rigidbody2D : public Component {
 public:
  enum class BodyType { Dynamic = 0, Kinematic = 1, Static = 2 };
  BodyType bodyType = BodyType::Dynamic;
  Vector2 velocity{0, 0};
  float angularVelocity = 0;  // degrees per second about z
  float gravityScale = 1;
  float mass = 1;
  bool simulated = true;
  // Kinematic bodies report collisions with static and kinematic ones too.
  bool useFullKinematicContacts = false;

  bool isKinematic() const { return bodyType == BodyType::Kinematic; }
  void SetKinematic(bool on) { bodyType = on ? BodyType::Kinematic : BodyType::Dynamic; }
  // Moves the object there at the next physics step (kinematic movement).
  void MovePosition(Vector2 position);
  // One step of the movement: velocity (and gravity for dynamic bodies) over dt seconds.
  void Step(float dt, Vector2 gravity);

  // The bodies that exist, in creation order.
  static const std::vector<Rigidbody2D*>& all();
  void Awake() override;
  void OnDestroy() override;

 private:
  bool hasMove_ = false;
  Vector2 move_{0, 0};
};

}  // namespace engine
