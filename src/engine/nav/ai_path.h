#pragma once
// Walks its object along paths in the XY plane: at most maxSpeed units a second, slowing inside
// slowdownDistance of the end, turning (about z, +Y ahead) at rotationSpeed degrees a second. Within
// endReachedDistance of the end the path counts as reached: OnTargetReached runs once per path, and the
// object stops, or goes on to the exact end point (ContinueToExactDestination). With canSearch on it
// asks its Seeker for a new path to the target (or destination) every repathRate seconds.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math/vector3.h"
#include "engine/nav/path.h"

namespace engine {

class Transform;

class AIPath : public Behaviour {
 public:
  enum class CloseToDestinationMode { Stop = 0, ContinueToExactDestination = 1 };

  float maxSpeed = 1;
  float rotationSpeed = 360;
  float slowdownDistance = 0.6f;
  float endReachedDistance = 0.2f;
  float pickNextWaypointDist = 1;
  float radius = 0.5f;
  float height = 2;
  float repathRate = 0.5f;
  bool canSearch = true;
  bool canMove = true;
  bool enableRotation = true;
  CloseToDestinationMode whenCloseToDestination = CloseToDestinationMode::Stop;
  Vector3 destination{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
  Ref<Transform> target;  // when set (and alive), paths go to it instead of destination

  bool reachedEndOfPath() const { return reachedEnd_; }
  bool hasPath() const { return path_ != nullptr; }
  float remainingDistance() const;
  Vector3 velocity() const { return velocity_; }
  Vector3 steeringTarget() const;
  const std::shared_ptr<Path>& path() const { return path_; }
  const std::string& lastError() const { return lastError_; }

  // Asks the Seeker on the object for a path to the target (or destination); false without a Seeker or
  // a place to go.
  bool SearchPath();
  // Follows the path (null or an erroneous path: stops, keeping the error).
  void SetPath(std::shared_ptr<Path> path);
  // Drops the path and stands still.
  void ClearPath();
  // One frame of movement over dt seconds (Update calls it with the frame time).
  void Move(float dt);

  void Update() override;

 protected:
  // Runs once when a path's end is reached.
  virtual void OnTargetReached() {}

 private:
  std::shared_ptr<Path> path_;
  size_t waypoint_ = 0;
  bool reachedEnd_ = false;
  bool arrived_ = false;  // at the exact end: nothing more to walk
  float sinceRepath_ = 0;
  Vector3 velocity_{0, 0, 0};
  std::string lastError_;
};

}  // namespace engine
