#pragma once
// Providers that load at once: one bundle from a local file (the package or the engine's bundle
// cache, never the network), and one asset out of its loaded bundle. Blocking loads and
// instantiation route through them, so they never wait for a frame.
#include <string>

#include "engine/assets/provider.h"

namespace engine {
class Bundle;
}

namespace Common::Extend {

class SyncBundleProvider : public engine::Provider {
 public:
  static constexpr const char* kId = "Common.Extend.SyncBundleProvider";
  // The engine's bundle cache folder, and the runtime folder with the packaged bundles; set once by
  // AssetCatalogEx::Init.
  static inline std::string CachedPath;
  static inline std::string LocalPath;

  class SyncAssetBundleResource : public engine::BundleResource {
   public:
    engine::Bundle* GetAssetBundle() override { return m_AssetBundle; }
    // Unloads the held bundle together with every asset loaded from it.
    void Unload() override;
    // Loads the bundle of the request's location; true when one is held.
    bool Load(const engine::ProvideRequest& request, std::string& error);
    ~SyncAssetBundleResource() override { Unload(); }

   private:
    engine::Bundle* m_AssetBundle = nullptr;
  };

  std::string id() const override { return kId; }
  void Provide(const engine::ProvideRequest& request) override;
  void Release(const engine::Location& location, const std::any& asset) override;
};

class SyncBundledAssetProvider : public engine::Provider {
 public:
  static constexpr const char* kId = "Common.Extend.SyncBundledAssetProvider";
  std::string id() const override { return kId; }
  void Provide(const engine::ProvideRequest& request) override;
  // The asset belongs to its bundle, which the bundle provider's release frees.
  void ReleaseObject(const engine::Location&, const engine::Ref<engine::Object>&) override {}
};

}  // namespace Common::Extend
