#pragma once
// The reference-counted load handle of one asset key: starts the load (blocking, or as a frame-stepped
// task), collects the callbacks of every requester, hands each the result or its own copy, and frees
// its catalog operation when the last owner lets go.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/async_op.h"
#include "engine/assets/catalog.h"
#include "engine/assets/small_list.h"
#include "engine/core/task.h"
#include "host/common/coroutine_controller.h"
#include "host/res/asset_copy.h"
#include "host/res/asset_result_type.h"
#include "host/res/catalog_asset_load_type.h"
#include "host/res/refer.h"
#include "host/common/lua_failure.h"

namespace Common::Utils {

class CatalogAssetInfoI {
 public:
  virtual ~CatalogAssetInfoI() = default;
  virtual bool synchronization() const = 0;
  virtual void SetSynchronization(bool value) = 0;
  virtual const std::string& Path() const = 0;
  // The key the handle was made for, unchanged by SetPath.
  virtual const std::string& Key() const = 0;
  virtual void SetPath(std::string path) = 0;
  virtual int RefCount() const { return 0; }
  virtual bool IsDone() const { return false; }
  virtual void IncrRefCount() = 0;
  virtual void DecrRefCount() = 0;
  virtual void Release() = 0;
  virtual void ExecuteLoad() = 0;
  virtual void ExecuteCallback() = 0;

  // The load's operation handle, untyped; empty until the load starts.
  virtual engine::AsyncOp Operation() const = 0;
  // The result as an engine object (null until done or when the load failed).
  virtual engine::Object* ResultObject() const = 0;
  virtual CatalogAssetLoadType GetLoadType() const = 0;
  // Started as a frame-stepped task and not yet complete.
  virtual bool IsLoading() const = 0;
};

// The resource manager's side of a load handle (defined with the manager, so that this header does
// not need it): registration of the handle's operation under the handle, and freeing the handle.
void RegisterLoadOperation(const engine::AsyncOp& operation, const Refer& handle);
void UnloadLoadHandle(const Refer& handle);

template <typename T>
class CatalogAssetInfo : public CatalogAssetInfoI, public std::enable_shared_from_this<CatalogAssetInfo<T>> {
 public:
  using Result = LoadedAs<T>;
  using Callback = std::function<void(Result*)>;
  // Most handles wait with one callback: it is held inline.
  using CallbackList = engine::SmallList<Callback, 1>;

  // The key it was made for: the resource manager's key map refers to this text, so it never changes.
  const std::string m_Key;
  CatalogAssetLoadType LoadType;
  CallbackList CallBacks;
  engine::AsyncOp handler;
  bool m_synchronization;
  int refCount = 0;

  CatalogAssetInfo(std::string key, Callback callback, CatalogAssetLoadType loadType, bool synchronous)
      : m_Key(std::move(key)), LoadType(loadType), m_synchronization(synchronous) {
    if (callback) CallBacks.push_back(std::move(callback));
  }

  bool synchronization() const override { return m_synchronization; }
  void SetSynchronization(bool value) override { m_synchronization = value; }
  const std::string& Key() const override { return m_Key; }
  const std::string& Path() const override { return m_PathSet ? *m_PathSet : m_Key; }
  void SetPath(std::string path) override { m_PathSet = std::make_unique<std::string>(std::move(path)); }
  int RefCount() const override { return refCount; }
  bool IsDone() const override { return handler.IsValid() && handler.IsDone(); }
  engine::AsyncOp Operation() const override { return handler; }
  engine::Object* ResultObject() const override { return Typed(); }
  CatalogAssetLoadType GetLoadType() const override { return LoadType; }
  bool IsLoading() const override { return loading_; }
  // The loaded asset, or null.
  T* Typed() const { return IsDone() ? handler.ResultAs<T>() : nullptr; }

  void IncrRefCount() override { ++refCount; }
  void DecrRefCount() override {
    if (refCount > 0) {
      --refCount;
      if (refCount != 0) return;
    }
    if (IsDone()) Release();
  }
  // Looked up by identity only: no reference is taken for the call.
  void Release() override { UnloadLoadHandle(Refer(dynamic_cast<const void*>(this), nullptr)); }

  void ExecuteLoad() override {
    // One start per load: a request for a key that is loading waits for the running load.
    if (loading_ || IsDone()) return;
    if (m_synchronization) {
      handler = engine::Catalog::LoadAsset(Path(), engine::ResultTypeOf<T>());
      handler.WaitForCompletion();
      // Registered before the dispatch, so that a callback's error cannot leave the operation unowned.
      RegisterLoadOperation(handler, Refer(this->shared_from_this()));
      ExecuteCallback(handler);
      return;
    }
    loading_ = true;
    CoroutineController::Start(LoadTask(this->shared_from_this()));
  }

  void ExecuteCallback() override { ExecuteCallback(handler); }

  // The callback dispatch; also what the operation's completion notification runs.
  void ExecuteCallback(const engine::AsyncOp& operation) {
    if (!IsDone()) return;
    CallbackList callbacks = std::move(CallBacks);
    CallBacks.clear();
    Result* result = operation.ResultAs<T>();
    if (LoadType == CatalogAssetLoadType::LoadAsset) {
      for (auto& callback : callbacks) callback(result);
    } else if (m_synchronization) {
      for (auto& callback : callbacks) callback(Copy(result));
    } else {
      CoroutineController::Start(InstantiateTask(this->shared_from_this(), std::move(callbacks), result));
    }
  }

 private:
  static Result* Copy(Result* original) { return static_cast<Result*>(MakeInstanceCopy(original)); }

  static engine::Task LoadTask(std::shared_ptr<CatalogAssetInfo> self) {
    struct Finish {
      CatalogAssetInfo* info;
      ~Finish() { info->loading_ = false; }
    } finish{self.get()};
    self->handler = engine::Catalog::LoadAsset(self->Path(), engine::ResultTypeOf<T>());
    const engine::AsyncOp op = self->handler;
    // A named wait: temporaries with captures inside a co_await expression are not safe with every
    // compiler we build with.
    const engine::AsyncOp* watched = &op;
    engine::Until finished{[watched] { return !watched->IsValid() || watched->IsDone(); }};
    co_await finished;
    // Freed while loading (everything was unloaded): nothing to hand out.
    if (!op.IsValid()) co_return;
    RegisterLoadOperation(op, Refer(self));
    self->loading_ = false;
    // The operation is complete already, so its completion notification would dispatch at once.
    try {
      self->ExecuteCallback(op);
    } catch (const ScriptCallbackError& e) {
      // No script is above this task to take the error: it is logged as the host logs script errors.
      LogLuaFailure(e.failure());
    }
    co_await engine::NextFrame{};
  }

  // Each callback gets its own copy one frame after the copy is made, a frame apart.
  static engine::Task InstantiateTask(std::shared_ptr<CatalogAssetInfo> self, CallbackList callbacks,
                                      Result* original) {
    for (auto& callback : callbacks) {
      Result* copy = Copy(original);
      co_await engine::NextFrame{};
      try {
        callback(copy);
      } catch (const ScriptCallbackError& e) {
        // Ends the dispatch, as any callback's error does; logged as the host logs script errors.
        LogLuaFailure(e.failure());
        break;
      }
      co_await engine::NextFrame{};
    }
    co_await engine::NextFrame{};
    (void)self;
  }

  bool loading_ = false;
  // The path a script set, when it set one (rare: the key stays the path otherwise).
  std::unique_ptr<std::string> m_PathSet;
};

}  // namespace Common::Utils
