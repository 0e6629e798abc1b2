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
#include "engine/assets/small_list.h"

namespace engine {

class Provider;

// What only some operations use (a name, an error, completion callbacks, composites, downloads):
// kept apart, so that the operation of a plain asset load stays a few cache lines. A burst of loads
// makes and frees thousands of operations, and their size was a large part of a load's cost.
struct OpExtras {
  std::string name;  // for logs and DebugName
  std::string error;
  std::vector<std::pair<int, AsyncOp::Callback>> callbacks;
  int nextCallback = 1;
  // Composite operations: runs once the dependencies are done (not failed). It completes the operation,
  // or adds dependencies and a new `start` to wait again.
  std::function<void(const std::shared_ptr<OpState>&)> start;
  // Runs every frame while started and not done (download progress).
  std::function<void()> tick;
  // Frees what the result holds when the operation goes.
  std::function<void()> onFree;
  uint64_t downloaded = 0;
  uint64_t downloadTotal = 0;
};

struct OpState : std::enable_shared_from_this<OpState> {
  int refCount = 1;
  bool freed = false;
  bool done = false;
  bool objectResult = false;
  bool started = false;
  AsyncOpStatus status = AsyncOpStatus::None;
  // What the catalog system runs.
  ResultType type = ResultType::Any;
  bool wantsList = false;
  // Entered in the shared-operation table under this hash of its location and type.
  bool shared = false;
  float percent = 0.f;
  uint64_t sharedHash = 0;
  size_t liveIndex = 0;  // place in the catalog system's list of live operations
  // An engine object result is held in `object` (no heap box); `result` holds every other kind, and
  // receives a copy of the object only when a caller asks for the result untyped.
  std::any result;
  Ref<Object> object;
  LocationPtr location;
  std::shared_ptr<Provider> provider;  // null for composite operations
  SmallList<AsyncOp> dependencies;     // held references, released when this operation goes
  std::unique_ptr<OpExtras> extras;    // made on first use

  OpExtras& More() {
    if (!extras) extras = std::make_unique<OpExtras>();
    return *extras;
  }
  // Empty for a location's operation, which goes by its key.
  const std::string& OwnName() const { return extras ? extras->name : NoText(); }
  const std::string& Name() const { return OwnName().empty() && location ? location->primaryKey() : OwnName(); }
  const std::string& Error() const { return extras ? extras->error : NoText(); }
  bool HasStart() const { return extras && extras->start; }
  bool HasTick() const { return extras && extras->tick; }
  uint64_t Downloaded() const { return extras ? extras->downloaded : 0; }
  uint64_t DownloadTotal() const { return extras ? extras->downloadTotal : 0; }

 private:
  static const std::string& NoText() {
    static const std::string none;
    return none;
  }
};

namespace catalog_detail {
// Completes once; runs the callbacks (copies; each exactly once).
void Complete(const std::shared_ptr<OpState>& op, std::any result, bool succeeded, std::string error);
// Completes once with an engine object as the result.
void CompleteWithObject(const std::shared_ptr<OpState>& op, Ref<Object> object);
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
