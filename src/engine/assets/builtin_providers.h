#pragma once
// The catalog system's own providers: bundles from a file or a URL (through the bundle cache), assets
// from a loaded bundle, JSON, text, and scenes.
#include <memory>
#include <string>

#include "engine/assets/bundle.h"
#include "engine/assets/provider.h"

namespace engine {

// The result of the bundle provider: the bundle it loaded. Unload unloads it with its assets.
class LoadedBundle : public BundleResource {
 public:
  explicit LoadedBundle(Bundle* bundle) : bundle_(bundle) {}
  ~LoadedBundle() override { Unload(); }
  Bundle* GetAssetBundle() override;
  void Unload() override;

 private:
  Ref<Bundle> bundle_;
};

std::shared_ptr<Provider> MakeBundleProvider();
std::shared_ptr<Provider> MakeBundledAssetProvider();
std::shared_ptr<Provider> MakeJsonProvider();
std::shared_ptr<Provider> MakeTextProvider();
std::shared_ptr<Provider> MakeSceneProvider();

bool IsWebAddress(const std::string& id);
// A file id as a path: "file://" dropped; refused (nothing, and why) when a ".." segment would let it
// leave its folder.
std::optional<std::string> FilePathOf(const std::string& id, std::string& error);

}  // namespace engine
