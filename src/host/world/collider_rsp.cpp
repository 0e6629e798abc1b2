/*
 * Turns the physics callbacks into named script events, all passing through one sender that adds
 * both objects and the configured event type.
 */
#include "host/world/collider_rsp.h"

#include <string>

#include "host/world/script_event.h"

namespace Game::World {

void ColliderRSP::Send(const char* name, engine::Collider2D* other) {
  if (!isActiveAndEnabled()) return;
  engine::SceneObject* self = sceneObject();
  // A null collider still sends the event, with a null second object.
  engine::SceneObject* with = other ? other->sceneObject() : nullptr;
  // UNBOXING goes out as 1, TRIGGER_DOOR as 2.
  SendScriptEvent(std::string(name), self, with, static_cast<int>(eventType));
}

void ColliderRSP::OnCollisionEnter2D(const engine::Collision2D& c) { Send("EVENT_COLLISION_ENTER", c.collider); }
void ColliderRSP::OnCollisionExit2D(const engine::Collision2D& c) { Send("EVENT_COLLISION_EXIT", c.collider); }
void ColliderRSP::OnTriggerEnter2D(engine::Collider2D* other) { Send("EVENT_TRIGGER_ENTER", other); }
void ColliderRSP::OnTriggerExit2D(engine::Collider2D* other) { Send("EVENT_TRIGGER_EXIT", other); }

}  // namespace Game::World
