#pragma once
// 2D colliders in the XY plane of their transform: boxes and circles, for point and ray queries.
#include "engine/core/component.h"
#include "engine/core/math/vector2.h"

namespace engine {

class Collider2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector2 point{0, 0};
  Vector2 normal{0, 0};
  float distance = 0;
  float fraction = 0;  // distance as a fraction of the cast's length
};

class Collider2D : public Behaviour {
 public:
  Vector2 offset{0, 0};
  bool isTrigger = false;
  // World point (z ignored) inside the collider.
  virtual bool OverlapPoint(Vector2 point) const = 0;
  // Where the 2D ray first enters, within maxDistance; a ray starting inside hits at 0.
  bool Raycast2D(Vector2 origin, Vector2 direction, float maxDistance, RaycastHit2D& hit) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // The same in the collider's local plane, where its shape is axis aligned at the offset.
  virtual bool RaycastLocal(Vector2 origin, Vector2 direction, float& t, Vector2& normal) const = 0;
  Vector2 ToLocal(Vector2 world) const;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{1, 1};
  bool OverlapPoint(Vector2 point) const override;

 protected:
  bool RaycastLocal(Vector2 origin, Vector2 direction, float& t, Vector2& normal) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  bool OverlapPoint(Vector2 point) const override;

 protected:
  bool RaycastLocal(Vector2 origin, Vector2 direction, float& t, Vector2& normal) const override;
};

}  // namespace engine
