#pragma once
// The shared state behind operation handles, and the catalog system's internal calls on it. Only the
// catalog system's own files include this.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/async_op.h"
#include "engine/assets/location.h"

namespace engine {

class Provider;

struct OpState : std::enable_shared_from_this<OpState> {
  std::string name;  // for logs and DebugName
  int refCount = 1;
  bool freed = false;
  bool done = false;
  AsyncOpStatus status = AsyncOpStatus::None;
  std::string error;
  std::any result;
  float percent = 0.f;
  uint64_t downloaded = 0;
  uint64_t downloadTotal = 0;
  std::vector<std::pair<int, AsyncOp::Callback>> callbacks;
  int nextCallback = 1;

  // What the catalog system runs.
  LocationPtr location;
  ResultType type = ResultType::Any;
  bool wantsList = false;
  std::shared_ptr<Provider> provider;  // null for composite operations
  std::vector<AsyncOp> dependencies;   // held references, released when this operation goes
  // Composite operations: runs once the dependencies are done (not failed). It completes the operation,
  // or adds dependencies and a new `start` to wait again.
  std::function<void(const std::shared_ptr<OpState>&)> start;
  bool started = false;
  // Runs every frame while started and not done (download progress).
  std::function<void()> tick;
  // Frees what the result holds when the operation goes.
  std::function<void()> onFree;
  std::string cacheKey;  // key in the shared-operation table (which holds a view of it); empty when not shared
  size_t liveIndex = 0;  // place in the catalog system's list of live operations
};

namespace catalog_detail {
// Completes once; runs the callbacks (copies; each exactly once).
void Complete(const std::shared_ptr<OpState>& op, std::any result, bool succeeded, std::string error);
// A new operation waiting for the frame (or a blocking wait) to start it.
std::shared_ptr<OpState> NewOperation(std::string name);
void Enqueue(const std::shared_ptr<OpState>& op);
// Starts what is ready until nothing more is; true when anything moved.
bool Drive();
void Free(const std::shared_ptr<OpState>& op);
// An operation already failed with this error.
AsyncOp FailedOperation(std::string name, std::string error);
// Instantiate with trackHandle: ReleaseInstance finds the load by the object's id.
void TrackInstance(int instanceId, AsyncOp op);
// A composite operation: `start` runs once the dependencies are done.
AsyncOp Composite(std::string name, std::vector<AsyncOp> deps, std::function<void(const std::shared_ptr<OpState>&)> start);
}  // namespace catalog_detail

}  // namespace engine
