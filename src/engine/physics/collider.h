#pragma once
// 3D colliders for ray casts: boxes and spheres placed, turned and scaled by their transform.
#include "engine/core/component.h"
#include "engine/core/math/vector3.h"

namespace engine {

class Collider;

struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point{0, 0, 0};
  Vector3 normal{0, 0, 0};
  float distance = 0;
};

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  // Where the ray first enters the collider, within maxDistance; a ray starting inside hits at 0.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
};

class BoxCollider : public Collider {
 public:
  Vector3 center{0, 0, 0};
  Vector3 size{1, 1, 1};
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

class SphereCollider : public Collider {
 public:
  Vector3 center{0, 0, 0};
  float radius = 0.5f;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
};

}  // namespace engine
