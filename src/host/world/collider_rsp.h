#pragma once
// ColliderRSP relays its object's 2D collisions and trigger contacts to the scripts: "EVENT_COLLISION_ENTER"
// and "EVENT_COLLISION_EXIT" with (its object, the other object, eventType), "EVENT_TRIGGER_ENTER" and
// "EVENT_TRIGGER_EXIT" likewise with the other collider's object.
#include "engine/core/component.h"
#include "engine/physics/contacts_2d.h"

namespace Game::World {

class ColliderRSP : public engine::Behaviour, public engine::ContactReceiver2D {
 public:
  enum class EventType { UNBOXING = 1, TRIGGER_DOOR = 2 };
  EventType eventType = EventType::UNBOXING;

  void OnCollisionEnter2D(const engine::Collision2D& c) override;
  void OnCollisionExit2D(const engine::Collision2D& c) override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnTriggerExit2D(engine::Collider2D* other) override;

 private:
  void Send(const char* name, engine::Collider2D* other);
};

}  // namespace Game::World
