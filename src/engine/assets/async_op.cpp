/*
 * Implements the operation handle on top of a shared OpState, which holds the status, result,
 * reference count and callbacks, so copies of a handle see the same changes. Queries about
 * progress and results first check that the state exists and is not freed, and give a neutral
 * value otherwise. Waiting runs catalog and network work on the calling thread until the operation
 * finishes, stalls or times out. Releasing the last reference hands the state to the catalog to
 * free.
 */
#include "engine/assets/async_op.h"

#include <chrono>

#include "engine/assets/op_state.h"
#include "engine/net/http_client.h"

namespace engine {

namespace {
const std::any& EmptyResult() {
  // Result returns a reference, so the empty value has to outlive the call.
  static const std::any empty;
  return empty;
}
}  // namespace

AsyncOp::AsyncOp(std::shared_ptr<OpState> state) : state_(std::move(state)) {}

bool AsyncOp::IsValid() const { return state_ && !state_->freed; }
bool AsyncOp::IsDone() const { return IsValid() && state_->done; }
AsyncOpStatus AsyncOp::Status() const { return IsValid() ? state_->status : AsyncOpStatus::None; }
std::string AsyncOp::Error() const { return IsValid() ? state_->Error() : std::string(); }
std::string AsyncOp::DebugName() const { return state_ ? state_->Name() : std::string(); }

const std::any& AsyncOp::Result() const {
  if (!IsValid()) return EmptyResult();
  // An object result is boxed only for the callers that want it untyped.
  if (state_->objectResult && !state_->result.has_value()) state_->result = state_->object;
  return state_->result;
}

Object* AsyncOp::ResultObject() const {
  if (!IsValid()) return nullptr;
  if (state_->objectResult) return state_->object.get();
  if (auto* o = std::any_cast<Ref<Object>>(&state_->result)) return o->get();
  return nullptr;
}
int AsyncOp::ReferenceCount() const { return IsValid() ? state_->refCount : 0; }

float AsyncOp::PercentComplete() const {
  if (!IsValid()) return 0.f;
  if (state_->done) return 1.f;
  // Bytes take precedence over the stored percent: 50 of 200 bytes gives 0.25. The test also keeps
  // a zero total out of the division.
  if (state_->DownloadTotal() > 0)
    return static_cast<float>(state_->Downloaded()) / static_cast<float>(state_->DownloadTotal());
  return state_->percent;
}

DownloadStatus AsyncOp::GetDownloadStatus() const {
  if (!IsValid()) return {};
  return {state_->DownloadTotal(), state_->done && state_->status == AsyncOpStatus::Succeeded ? state_->DownloadTotal()
                                                                                            : state_->Downloaded(),
          state_->done};
}

int AsyncOp::Completed(Callback callback) {
  if (!IsValid() || !callback) return 0;
  if (state_->done) {
    callback(*this);
    return 0;
  }
  auto& more = state_->More();
  int id = more.nextCallback++;
  more.callbacks.emplace_back(id, std::move(callback));
  return id;
}

void AsyncOp::RemoveCompleted(int id) {
  if (!state_ || !state_->extras) return;
  auto& cbs = state_->extras->callbacks;
  for (auto it = cbs.begin(); it != cbs.end(); ++it)
    if (it->first == id) {
      cbs.erase(it);
      return;
    }
}

bool AsyncOp::WaitForCompletion(double timeoutSeconds) {
  auto start = std::chrono::steady_clock::now();
  while (IsValid() && !state_->done) {
    if (timeoutSeconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeoutSeconds)
      break;
    bool moved = catalog_detail::Drive();
    // Drive may have finished or freed the operation, so this is tested again before the state is
    // used further.
    if (!IsValid() || state_->done) break;
    if (state_->HasTick()) state_->extras->tick();
    if (net::HttpClient::ActiveCount() > 0) {
      net::HttpClient::Pump();
      if (!state_->done) net::HttpClient::WaitForActivity(5);
      // Active requests keep the loop going even when Drive moved nothing; without this the wait
      // would give up in the middle of a slow download.
      continue;
    }
    if (!moved) break;  // nothing can move it any more: it waits on nothing that runs
  }
  return IsDone();
}

void AsyncOp::Acquire() const {
  if (IsValid()) ++state_->refCount;
}

void AsyncOp::Release() const {
  if (!IsValid()) return;
  if (--state_->refCount <= 0) catalog_detail::Free(state_);
}

}  // namespace engine
