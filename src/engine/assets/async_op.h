#pragma once
// Operation handles: one asynchronous operation of the catalog system (a load, a download, a
// catalog change). Handles are cheap values sharing the operation. The operation lives while its
// reference count is above zero; Release takes one reference, and the last release frees what the
// operation holds (a loaded bundle is unloaded, dependencies are released) and makes every handle to
// it invalid. Completion callbacks run on the main thread, once, when the operation completes (at
// once when it completed already).
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace engine {

enum class AsyncOpStatus : int { None = 0, Succeeded = 1, Failed = 2 };

struct DownloadStatus {
  uint64_t totalBytes = 0;
  uint64_t downloadedBytes = 0;
  bool isDone = false;
  float percent() const { return totalBytes ? static_cast<float>(downloadedBytes) / totalBytes : (isDone ? 1.f : 0.f); }
};

struct OpState;

class AsyncOp {
 public:
  using Callback = std::function<void(AsyncOp)>;

  AsyncOp() = default;  // the empty, invalid handle

  // Still refers to a live operation.
  bool IsValid() const;
  // Completed (succeeded or failed). False for an invalid handle.
  bool IsDone() const;
  AsyncOpStatus Status() const;
  // Error text of a failed operation (empty otherwise).
  std::string Error() const;
  // 0..1: loading progress, downloads weighted by bytes.
  float PercentComplete() const;
  DownloadStatus GetDownloadStatus() const;
  std::string DebugName() const;

  // The result; empty until done or when failed. Assets are Ref<Asset>, others as ResultType says.
  const std::any& Result() const;
  // The result as an engine object of type T (an asset or scene object), or null.
  template <typename T>
  T* ResultAs() const {
    return dynamic_cast<T*>(ResultObject());
  }
  Object* ResultObject() const;
  // A result of value type T (std::string, std::shared_ptr<...>, int64_t, ...), or nullptr.
  template <typename T>
  const T* ResultValue() const {
    return std::any_cast<T>(&Result());
  }

  // Subscribes; returns an id for RemoveCompleted. Already done: runs the callback now.
  int Completed(Callback callback);
  void RemoveCompleted(int id);

  // Blocks until done: drives the catalog system and pumps the network until the operation completes
  // or `timeoutSeconds` pass (0: no limit). Returns IsDone().
  bool WaitForCompletion(double timeoutSeconds = 0);

  int ReferenceCount() const;
  void Acquire() const;
  // One reference less; the last one frees the operation. Releasing an invalid handle does nothing.
  void Release() const;

  bool operator==(const AsyncOp& other) const { return state_ == other.state_ && version_ == other.version_; }
  explicit operator bool() const { return IsValid(); }

  // For the catalog system.
  explicit AsyncOp(std::shared_ptr<OpState> state);
  const std::shared_ptr<OpState>& state() const { return state_; }

 private:
  std::shared_ptr<OpState> state_;
  uint64_t version_ = 0;
};

}  // namespace engine
