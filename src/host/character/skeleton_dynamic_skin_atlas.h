#pragma once
// Loads part packages for one character, one after another, merges them into the character's skeleton
// data and then repeats the skin refresh that had to wait for them.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/skeleton/skeleton_component.h"
#include "host/character/skeleton_json_data_split.h"
#include "host/character/skin_data.h"

namespace Common::Utils {

class SkeletonDynamicSkinAtlas : public engine::Behaviour {
 public:
  using Package = std::shared_ptr<SkeletonJsonDataSplit>;
  // The process-wide cache of loaded packages; never emptied.
  static std::map<std::string, Package>& s_dynamicSkinsBuff();

  std::map<std::string, Package> m_dynamicSkins;  // merged by this component
  std::vector<std::string> m_loadingQueue;
  bool m_inLoading = false;
  std::function<void()> action;
  std::string basePath = "Assets/Res/Character/WPKAvatar_basic/";

  std::shared_ptr<SkinData> skinData;
  std::shared_ptr<PartMap> skinDataDict;
  bool isBack = false, refrshAnim = false, repacked = false;

  void SetDynamicSkin(const std::optional<std::string>& name, std::function<void()> cb);
  void SetSkinCallInfo(std::shared_ptr<SkinData> data, std::shared_ptr<PartMap> dict, bool back, bool refresh, bool packed);
  void SetBasePath(std::string path) { basePath = std::move(path); }
  std::string KeyOf(const std::string& name) const { return basePath + name + ".Asset"; }

  // How a package is fetched: by default the resource manager, asynchronously and not queued, with this
  // component as owner. The callback gets the package or null.
  using Loader = std::function<void(const std::string& key, SkeletonDynamicSkinAtlas& owner,
                                    std::function<void(SkeletonJsonDataSplit*)> done)>;
  Loader loader;

  void Start() override { Initialise(); }
  void OnDestroy() override;

  void MergeSkinAtlas(const std::string& name, const Package& package);

 private:
  void Initialise();
  void StartNextLoad();
  void Completed(const std::string& name);
  engine::skeleton::SkeletonRenderer* Skeleton() const;
};

}  // namespace Common::Utils
