#pragma once
// A loaded bundle: its file and the assets loaded from it so far. Unloading with true deletes every
// asset loaded from it (Refs to them become null); with false they stay, owned by nobody.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/bundle_file.h"

namespace engine {

class Bundle : public Object {
 public:
  explicit Bundle(std::unique_ptr<BundleFile> file, std::string name = {});
  ~Bundle() override;

  // Loads from a file path; a non-zero CRC is checked. Null and the reason for a bad bundle.
  static Bundle* LoadFromFile(const std::string& path, uint32_t crc, std::string& error);
  static Bundle* LoadFromMemory(std::string bytes, uint32_t crc, std::string& error);

  const BundleFile& file() const { return *file_; }
  bool Contains(const std::string& path) const { return file_->Find(path) != nullptr; }
  std::vector<std::string> GetAllAssetNames() const;

  // The asset at `path` as `wanted`; loaded once, later calls give the same object. Null and the
  // reason in `error` for a missing entry, a wrong type, or bytes that do not decode.
  Asset* LoadAsset(const std::string& path, ResultType wanted, std::string& error);
  Asset* LoadAsset(const std::string& path, ResultType wanted = ResultType::Any);
  // The asset with its sub-assets of `element` kind: an atlas's sprites, or the asset itself.
  std::vector<Asset*> LoadAssetWithSubAssets(const std::string& path, ResultType element, std::string& error);
  // Every entry, in table order; entries that fail to load are skipped (and logged).
  std::vector<Asset*> LoadAllAssets();

  void Unload(bool unloadAllLoadedObjects);
  bool unloaded() const { return unloaded_; }
  size_t loadedCount() const { return loaded_.size(); }

  // Bundles alive now (neither unloaded nor deleted).
  static std::vector<Bundle*> AllLoaded();

 private:
  std::unique_ptr<BundleFile> file_;
  std::unordered_map<std::string, Ref<Asset>> loaded_;
  std::vector<Ref<Asset>> extra_;  // results made from loaded assets (a texture's sprite)
  // Checks every entry not loaded yet ahead of a load of all of them (large bundles on several threads).
  void CheckAll();
  bool unloaded_ = false;
};

}  // namespace engine
