#pragma once
// Turns skin descriptions into composed skins, caches and applies them to skeleton components, keeps the
// playing animation matching the facing, and tells the scripts when a character's new look is in place.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_component.h"
#include "engine/skeleton/skeleton_separator.h"
#include "engine/skeleton/skin_repack.h"
#include "host/character/skin_data.h"
#include "host/common/singleton.h"

namespace Common::Utils {

class SkeletonSkinUtil : public Common::Template::Singleton<SkeletonSkinUtil> {
 public:
  using Component = engine::skeleton::SkeletonRenderer;
  using SkinPtr = std::shared_ptr<engine::skeleton::Skin>;

  // The skin cache: MD5 of facing prefix, description name and JSON to composed skin.
  static std::map<std::string, SkinPtr>& cacheSkins();

  static void RefreshSkin(Component* component, const std::shared_ptr<SkinData>& skinData, bool isBack, bool refrshAnim,
                          bool repacked, engine::SceneObject* completedObj, bool init);
  static void RefreshSkinJson(Component* component, const std::shared_ptr<PartMap>& skinData, bool isBack, bool refrshAnim);
  static SkinPtr CacheNewSkin(Component* component, SkinData& skinData, bool isBack, bool repacked);
  static SkinPtr SkinArray2Skin(Component* component, const PartMap& skinData, bool isBack);
  static void RefreshSkinAnim(Component* component, SkinPtr repackedSkin, const std::shared_ptr<SkinData>& skinData,
                              const std::shared_ptr<PartMap>& skinDataDict, bool isBack, bool refrshAnim, bool repacked,
                              engine::SceneObject* completedObj, bool init);
  static void CreateSkeletonDynamicSkinAtlas(Component* component, const std::string& dynSkinName);
  static void SetDynamicSkinCallInfo(Component* component, const std::shared_ptr<SkinData>& skinData,
                                     const std::shared_ptr<PartMap>& skinDataDict, bool isBack, bool refrshAnim, bool repacked);
  static engine::skeleton::AnimationState* GetAnimationState(Component* component);
  static void RefreshSeparatorSlot(Component* renderer, const std::optional<std::vector<std::vector<std::string>>>& slots);
  // Sorting orders of the separated parts: "other" for the rest, each separator slot's name for its part.
  // A name missing from dictOrder is an error raised to the caller.
  static void RefreshSeparatorSlotOrder(Component* renderer, engine::skeleton::SkeletonRenderSeparator* srs,
                                        Component* root, const std::map<std::string, int>& dictOrder);
  static std::shared_ptr<SkinData> DeserializeSkinData(const std::optional<std::string>& src);

  // The back view's name of an animation ("B_" + name unless it already starts so) and the front's
  // (a leading "B_" dropped), so names such as "CLIMB_UP" keep their letters.
  static std::string BackAnimationName(const std::string& name);
  static std::string FrontAnimationName(const std::string& name);
  // The repack of CacheNewSkin: one RGBA8 page of at most 1024 pixels, padding 2, cache kept.
  static SkinPtr Repack(const SkinPtr& composed);
  static engine::skeleton::SkinRepacker& Repacker();
};

}  // namespace Common::Utils
