#pragma once
// Extensions of the catalog system: the key redirection that sends every bundle to the packaged copy,
// the download cache or the content server; the synchronous providers; and blocking load and
// instantiate calls that raise an error instead of returning an unfinished operation.
#include <functional>
#include <stdexcept>
#include <string>

#include "engine/assets/async_op.h"
#include "engine/assets/catalog.h"
#include "engine/core/scene_object.h"
#include "host/res/asset_result_type.h"

namespace Common::Extend {

class AssetCatalogEx {
 public:
  using TrackHandle = std::function<void(engine::AsyncOp, const std::string& key)>;

  // Registers SyncBundledAssetProvider, then SyncBundleProvider, and sets their folders.
  static void Init();
  static std::string TransformFunc(const engine::Location& location);
  static void ResetTransformFunc();
  static engine::LocationPtr GetResourceLocation(const std::string& key, engine::ResultType type);
  static engine::LocationPtr CreateSyncResLocation(const engine::LocationPtr& location);

  // Blocking load; the caller owns the returned handle. Throws std::runtime_error when the load gives
  // nothing or does not finish.
  static engine::AsyncOp LoadAsset(const std::string& key, engine::ResultType type);
  template <typename T>
  static engine::AsyncOp LoadAsset(const std::string& key) {
    return LoadAsset(key, engine::ResultTypeOf<T>());
  }
  // Blocking load of the result itself: trackHandle (when given) sees the handle, which is then
  // released. The result is a weak handle: releasing the last load unloads the asset, and then it
  // reads as null instead of dangling (trackHandle may Acquire the handle to keep it).
  static engine::Ref<engine::Object> LoadAsset(const std::string& key, engine::ResultType type,
                                               const TrackHandle& trackHandle);
  template <typename T>
  static engine::Ref<T> LoadAsset(const std::string& key, const TrackHandle& trackHandle) {
    return engine::Ref<T>(dynamic_cast<T*>(LoadAsset(key, engine::ResultTypeOf<T>(), trackHandle).get()));
  }
  // Blocking instantiation of an object template; nothing when no catalog has the key.
  static engine::SceneObject* Instantiate(const std::string& key, engine::Transform* parent = nullptr,
                                          bool instantiateInWorldSpace = false, const TrackHandle& trackHandle = {});
};

}  // namespace Common::Extend
