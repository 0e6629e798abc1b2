#pragma once
// Providers turn a location into its result. The catalog system calls Provide once the location's
// dependencies are done; the provider completes the request then or later (a download). Release is
// called when the last reference to the result's operation goes.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/async_op.h"
#include "engine/assets/location.h"

namespace engine {

class Bundle;

// What a bundle provider's result holds: the loaded bundle, or null when it failed to load.
class BundleResource {
 public:
  virtual ~BundleResource() = default;
  virtual Bundle* GetAssetBundle() = 0;
  virtual void Unload() = 0;
};

class ProvideRequest {
 public:
  ProvideRequest(std::shared_ptr<OpState> op, LocationPtr location, ResultType type, bool wantsList);

  const LocationPtr& location() const { return location_; }
  ResultType requestedType() const { return type_; }
  // The load asked for the asset with its sub-assets (an array or list of the element type).
  bool wantsList() const { return wantsList_; }
  // The location's id through the id-transform hook and placeholder resolution.
  std::string TransformedId() const;
  // The results of the location's dependencies, in order.
  std::vector<std::any> DependencyResults() const;
  // The first dependency result that is a bundle resource, or null.
  BundleResource* FirstBundle() const;

  void SetProgress(float percent) const;
  void SetDownload(uint64_t downloaded, uint64_t total) const;
  // Completes the operation. A failure carries its error text and an empty result.
  void Complete(std::any result, bool succeeded, std::string error = {}) const;
  // Completes it successfully with an engine object (an asset), held without a heap box.
  void CompleteWithObject(Object* object) const;
  bool completed() const;

 private:
  std::shared_ptr<OpState> op_;
  LocationPtr location_;
  ResultType type_;
  bool wantsList_;
};

class Provider {
 public:
  virtual ~Provider() = default;
  // The id locations name in providerId.
  virtual std::string id() const = 0;
  virtual bool CanProvide(ResultType type, const Location& location) const;
  virtual void Provide(const ProvideRequest& request) = 0;
  // The result's operation is gone; free what Provide made. Default: nothing.
  virtual void Release(const Location& location, const std::any& result);
  // The same for a result given to CompleteWithObject. Default: Release with the object boxed.
  virtual void ReleaseObject(const Location& location, const Ref<Object>& object);
  // Bytes a download would fetch for this location (bundles not yet cached); default 0.
  virtual uint64_t DownloadSize(const Location& location) const;
};

// The built-in providers' ids.
namespace providers {
inline constexpr const char* kBundle = "Engine.BundleProvider";              // bundle from a file or URL
inline constexpr const char* kBundledAsset = "Engine.BundledAssetProvider";  // asset from a loaded bundle
inline constexpr const char* kJson = "Engine.JsonProvider";                  // JSON file or URL
inline constexpr const char* kText = "Engine.TextProvider";                  // text file or URL
inline constexpr const char* kScene = "Engine.SceneProvider";                // scene from a bundle
}  // namespace providers

}  // namespace engine
