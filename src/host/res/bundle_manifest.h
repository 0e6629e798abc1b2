#pragma once
// The build's list of direct bundles and what each depends on (docs/direct-bundles.md): the asset
// "AssetBundleManifest" of the root bundle "AssetBundles". A bundle's full dependency list holds every
// bundle it needs, directly or not, each once, a bundle's own needs before it. A dependency that is not in
// the manifest, or a chain that leads back to the bundle, is that bundle's error.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Common::Utils {

class BundleManifest {
 public:
  static constexpr size_t kMaxBundles = 100000;
  static constexpr size_t kMaxDependencies = 10000;  // in one bundle's full list

  // Null and the reason for a manifest that cannot be read.
  static std::shared_ptr<BundleManifest> FromJson(const nlohmann::json& j, std::string& error);
  static std::shared_ptr<BundleManifest> Parse(std::string_view text, std::string& error);

  bool Has(const std::string& name) const { return direct_.count(name) != 0; }
  std::vector<std::string> GetAllAssetBundles() const;
  // Direct dependencies as the manifest lists them; nothing for a bundle not in it.
  std::optional<std::vector<std::string>> GetDirectDependencies(const std::string& name) const;
  // The full list; empty for a bundle not in the manifest. `error` names the missing bundle or the cycle.
  std::vector<std::string> GetAllDependencies(const std::string& name, std::string& error) const;

 private:
  std::map<std::string, std::vector<std::string>> direct_;
};

}  // namespace Common::Utils
