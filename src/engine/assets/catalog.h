#pragma once
// The asset catalog system. Keys ("Assets/...") are located through the registered locators (the
// content catalogs); every load is an operation handle sharing one operation per location and type;
// providers turn locations into results; releasing the last reference unloads. Operations advance in
// the frame's pump phase (after the network) and when a handle is waited on.
//
// Ids of locations go through the id-transform hook (when installed) and then through placeholder
// resolution: "{Name}" is replaced by the runtime property Name (left as it is when unknown).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/async_op.h"
#include "engine/assets/locator.h"
#include "engine/assets/provider.h"
#include "engine/assets/runtime_settings.h"

namespace engine {

class SceneObject;
class Transform;

// A scene made by LoadScene: the scene's name and its root objects.
struct SceneInstance {
  std::string name;
  std::vector<Ref<SceneObject>> roots;
  bool additive = false;
};

enum class LoadSceneMode : int { Single = 0, Additive = 1 };

class Catalog {
 public:
  // Folder names the engine's conventions fix.
  static constexpr const char* kCacheFolderName = "CatalogCache";
  static constexpr const char* kRuntimeFolderName = "aa";
  static constexpr const char* kRuntimePathProperty = "Engine.Catalog.RuntimePath";

  // The runtime folder: the package folder + "/aa" (packaged catalog, settings, bundles).
  static std::string RuntimePath();
  // The catalog cache folder in the persistent data folder (cached catalogs, bundle cache).
  static std::string CachePath();

  // ---- set-up
  // Reads RuntimePath()/settings.json, sets its properties, loads its local catalogs (all but the
  // remote first one, when it is a ".hash" under a URL) and registers them. Idempotent: a second call
  // returns the first operation's handle. Result: the RuntimeSettings.
  static AsyncOp Initialize();
  static bool initialized();
  // Drops every operation, catalog, provider and hook: back to the state before Initialize.
  static void Shutdown();

  static void AddProvider(std::shared_ptr<Provider> provider);
  static Provider* GetProvider(const std::string& id);
  static void AddLocator(std::shared_ptr<Locator> locator);
  static void RemoveLocator(const Locator* locator);
  static void ClearLocators();
  static const std::vector<std::shared_ptr<Locator>>& locators();

  static void SetRuntimeProperty(const std::string& name, std::string value);
  static std::string GetRuntimeProperty(const std::string& name);
  // Expands "{Name}" placeholders from the runtime properties.
  static std::string ResolveId(const std::string& id);
  // The hook every location id passes through before resolution (null: none).
  using IdTransform = std::function<std::string(const Location&)>;
  static void SetIdTransform(IdTransform transform);
  static const IdTransform& idTransform();
  // hook(location) or the internal id, then ResolveId.
  static std::string TransformId(const Location& location);

  // ---- locating
  // The first location of the key for the type, over the locators in order; null when none has it.
  static LocationPtr Locate(const std::string& key, ResultType type = ResultType::Any);
  static std::vector<LocationPtr> LocateAll(const std::string& key, ResultType type = ResultType::Any);

  // ---- loading (each handle holds one reference; release it when done)
  // A key that no locator has gives a failed operation "Invalid key: ...".
  static AsyncOp LoadAsset(const std::string& key, ResultType type = ResultType::Any);
  static AsyncOp LoadAsset(const LocationPtr& location, ResultType type = ResultType::Any);
  // The asset with its sub-assets of the element type (a list of Ref<Asset> as std::vector<Ref<Asset>>).
  static AsyncOp LoadAssets(const LocationPtr& location, ResultType elementType);
  // Any location with its provider, as the location says (runtime settings, text, JSON, catalogs).
  static AsyncOp Provide(const LocationPtr& location, ResultType type);
  // A scene object made from a template key or location; with trackHandle, ReleaseInstance destroys it
  // and releases the load.
  static AsyncOp Instantiate(const std::string& key, Transform* parent = nullptr, bool worldSpace = false,
                             bool trackHandle = true);
  static AsyncOp Instantiate(const LocationPtr& location, Transform* parent = nullptr, bool worldSpace = false,
                             bool trackHandle = true);
  // Destroys an object made by a tracked Instantiate and releases its load; false for other objects.
  static bool ReleaseInstance(SceneObject* instance);

  static AsyncOp LoadScene(const std::string& key, LoadSceneMode mode = LoadSceneMode::Single,
                           bool activateOnLoad = true, int priority = 100);
  // Destroys the scene's roots; with autoRelease the scene's load is released when done.
  static AsyncOp UnloadScene(AsyncOp sceneLoad, bool autoReleaseHandle = true);

  // ---- catalogs
  // Loads a catalog file or URL (JSON) as a location map; with autoRegister it joins the locators.
  static AsyncOp LoadCatalog(const std::string& pathOrUrl, bool autoRegister = true);
  // Removes a registered catalog by its locator id; false when there is none.
  static bool RemoveCatalog(const std::string& locatorId);

  // ---- downloads
  // Bytes still to download for the bundles the keys (or locations) depend on. Result: int64_t.
  static AsyncOp GetDownloadSize(const std::vector<std::string>& keys);
  static AsyncOp GetDownloadSize(const std::vector<LocationPtr>& locations);
  // Fetches every URL bundle the locations depend on into the bundle cache. Progress by bytes.
  static AsyncOp DownloadDependencies(const std::vector<std::string>& keys);
  static AsyncOp DownloadDependencies(const std::vector<LocationPtr>& locations);
  // Removes the cached copies of the bundles they depend on. Result: bool (true when all went).
  static AsyncOp ClearDependencyCache(const std::vector<std::string>& keys);
  static AsyncOp ClearDependencyCache(const std::vector<LocationPtr>& locations);
  // Every bundle location the locations depend on (themselves included), without repeats.
  static std::vector<LocationPtr> BundleDependencies(const std::vector<LocationPtr>& locations);

  // ---- frame
  // Starts what is ready and completes what finished; run in the pump phase of every frame.
  static void Update();
  // Operations alive now (for tests and leak checks).
  static size_t liveOperations();
};

}  // namespace engine
