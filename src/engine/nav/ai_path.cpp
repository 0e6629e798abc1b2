#include "engine/nav/ai_path.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/nav/seeker.h"

namespace engine {

namespace {
Vector3 Flat(Vector3 v, float z) { return {v.x, v.y, z}; }
}  // namespace

float AIPath::remainingDistance() const {
  if (!path_ || path_->vectorPath.empty()) return Mathf::Infinity;
  const auto& p = path_->vectorPath;
  const Vector3 pos = transform()->position();
  const size_t i = std::min(waypoint_, p.size() - 1);
  float d = Vector3::Distance(Flat(pos, 0), Flat(p[i], 0));
  for (size_t k = i + 1; k < p.size(); ++k) d += Vector3::Distance(Flat(p[k - 1], 0), Flat(p[k], 0));
  return d;
}

Vector3 AIPath::steeringTarget() const {
  if (!path_ || path_->vectorPath.empty()) return transform()->position();
  return path_->vectorPath[std::min(waypoint_, path_->vectorPath.size() - 1)];
}

bool AIPath::SearchPath() {
  sinceRepath_ = 0;
  Seeker* seeker = sceneObject()->GetComponent<Seeker>();
  if (!seeker) return false;
  const Vector3 to = target ? target->position() : destination;
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return false;
  Ref<AIPath> self(this);
  seeker->StartPath(transform()->position(), to, [self](const std::shared_ptr<Path>& p) {
    if (self) self->SetPath(p);
  });
  return true;
}

void AIPath::SetPath(std::shared_ptr<Path> path) {
  if (!path || path->error || path->vectorPath.empty()) {
    lastError_ = path ? path->errorLog : "no path";
    ClearPath();
    return;
  }
  lastError_.clear();
  path_ = std::move(path);
  waypoint_ = path_->vectorPath.size() > 1 ? 1 : 0;
  reachedEnd_ = false;
  arrived_ = false;
}

void AIPath::ClearPath() {
  path_.reset();
  waypoint_ = 0;
  reachedEnd_ = false;
  arrived_ = false;
  velocity_ = {0, 0, 0};
}

void AIPath::Update() {
  sinceRepath_ += Time::frameTime();
  if (canSearch && sinceRepath_ >= repathRate) SearchPath();
  if (canMove) Move(Time::frameTime());
}

void AIPath::Move(float dt) {
  velocity_ = {0, 0, 0};
  if (!path_ || arrived_ || dt <= 0) return;
  const auto& p = path_->vectorPath;
  Transform* t = transform();
  Vector3 pos = t->position();
  while (waypoint_ + 1 < p.size() && Vector3::Distance(Flat(pos, 0), Flat(p[waypoint_], 0)) <= pickNextWaypointDist)
    ++waypoint_;
  const float remaining = remainingDistance();
  if (!reachedEnd_ && remaining <= endReachedDistance) {
    reachedEnd_ = true;
    Ref<AIPath> self(this);
    OnTargetReached();
    if (!self || path_ == nullptr) return;  // the arrival handler may destroy or re-path
    if (whenCloseToDestination == CloseToDestinationMode::Stop) {
      arrived_ = true;
      return;
    }
  }
  if (reachedEnd_ && whenCloseToDestination == CloseToDestinationMode::Stop) return;
  // Slow down near the end, never below a tenth of the speed, so the end is reached in finite time.
  float speed = maxSpeed;
  if (slowdownDistance > 0) speed *= std::max(0.1f, Mathf::Clamp01(remaining / slowdownDistance));
  float budget = speed * dt;
  Vector3 moved = pos;
  while (budget > 0) {
    const Vector3 goal = Flat(p[waypoint_], pos.z);
    const float d = Vector3::Distance(moved, goal);
    if (d > budget) {
      moved = moved + (goal - moved) * (budget / d);
      budget = 0;
    } else {
      moved = goal;
      budget -= d;
      if (waypoint_ + 1 < p.size()) ++waypoint_;
      else break;
    }
  }
  const Vector3 step = moved - pos;
  velocity_ = step / dt;
  t->SetPosition(moved);
  if (enableRotation && step.sqrMagnitude() > 1e-12f) {
    Vector3 e = t->eulerAngles();
    const float want = std::atan2(step.y, step.x) * Mathf::Rad2Deg - 90.f;
    const float delta = Mathf::DeltaAngle(e.z, want);
    const float turn = rotationSpeed * dt;
    e.z += std::fabs(delta) <= turn ? delta : (delta > 0 ? turn : -turn);
    t->SetEulerAngles(e);
  }
  if (waypoint_ + 1 == p.size() && Vector3::Distance(moved, Flat(p.back(), pos.z)) < 1e-5f) {
    arrived_ = true;
    if (!reachedEnd_) {
      reachedEnd_ = true;
      OnTargetReached();
    }
  }
}

}  // namespace engine
