#pragma once
// The setup of a skeleton, shared by every skeleton made from it: bones, slots, skins, events and
// animations. Read once from a skeleton file; part packages may add skins and deform keys later.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/color.h"
#include "engine/skeleton/animation.h"
#include "engine/skeleton/skin.h"

namespace engine::skeleton {

// How a bone takes its parent's transform.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
  int index = 0;
  std::string name;
  int parent = -1;  // always a lower index
  float length = 0;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  Inherit inherit = Inherit::Normal;
};

struct SlotData {
  int index = 0;
  std::string name;
  int bone = 0;
  Color color{1, 1, 1, 1};
  std::string attachmentName;  // shown in the setup pose; empty for none
  BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

class SkeletonData {
 public:
  std::string name;
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;
  std::vector<std::shared_ptr<Skin>> skins;
  std::shared_ptr<Skin> defaultSkin;
  std::vector<EventData> events;
  std::vector<std::shared_ptr<Animation>> animations;

  int FindBone(std::string_view name) const;
  int FindSlot(std::string_view name) const;
  Skin* FindSkin(std::string_view name) const;
  const EventData* FindEvent(std::string_view name) const;
  Animation* FindAnimation(std::string_view name) const;
  // Drops empty places from the skins list (after merging part packages).
  void TrimSkins();
  // Part packages merged into this data, by name: every skeleton of the data shares them, so a package
  // is merged once per data, never once per character.
  std::vector<std::string> mergedPackages;
  bool HasMerged(std::string_view package) const;
  // Bumped whenever animations or skins change after reading, so animation states re-resolve.
  int revision = 0;
};

}  // namespace engine::skeleton
