#pragma once
// One posed instance of skeleton data: bones with their local pose and world transform, slots with
// colour, attachment and deform, the drawing order and the current skin.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/skeleton_data.h"

namespace engine::skeleton {

struct Bone {
  const BoneData* data = nullptr;
  int parent = -1;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
  // World transform: the 2x2 part a b / c d and the origin.
  float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
  void SetToSetupPose();
  // A point in this bone's space in world (skeleton) space.
  void LocalToWorld(float lx, float ly, float& wx, float& wy) const {
    wx = a * lx + b * ly + worldX;
    wy = c * lx + d * ly + worldY;
  }
  float WorldRotationX() const;
};

struct Slot {
  const SlotData* data = nullptr;
  int bone = 0;
  Color color{1, 1, 1, 1};
  std::shared_ptr<Attachment> attachment;
  std::vector<float> deform;  // empty: the attachment's own vertices
  void SetAttachment(std::shared_ptr<Attachment> a) {
    if (a != attachment) deform.clear();
    attachment = std::move(a);
  }
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<SkeletonData> data);

  const std::shared_ptr<SkeletonData>& data() const { return data_; }
  std::vector<Bone>& bones() { return bones_; }
  const std::vector<Bone>& bones() const { return bones_; }
  std::vector<Slot>& slots() { return slots_; }
  const std::vector<Slot>& slots() const { return slots_; }
  std::vector<int>& drawOrder() { return drawOrder_; }
  const std::vector<int>& drawOrder() const { return drawOrder_; }

  Bone* FindBone(std::string_view name);
  Slot* FindSlot(std::string_view name);

  // World transforms of every bone, parents first.
  void UpdateWorldTransform();
  void SetToSetupPose();
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();
  // Colours and deforms back to the setup pose, attachments and drawing order kept (each frame, before
  // the animations are applied).
  void ResetSlotColorsAndDeforms();

  const std::shared_ptr<Skin>& skin() const { return skin_; }
  // Takes `skin`; slots keep what they show until SetSlotsToSetupPose.
  void SetSkin(std::shared_ptr<Skin> skin) { skin_ = std::move(skin); }
  // False when the data has no skin of that name.
  bool SetSkin(std::string_view name);
  // The attachment of that name for the slot: from the current skin, then the data's default skin.
  std::shared_ptr<Attachment> GetAttachment(int slot, const std::string& name) const;
  // False when the slot does not exist or has no such attachment (an empty name clears it).
  bool SetAttachment(std::string_view slot, const std::string& name);

  Color color{1, 1, 1, 1};
  float x = 0, y = 0, scaleX = 1, scaleY = 1;

 private:
  std::shared_ptr<SkeletonData> data_;
  std::vector<Bone> bones_;
  std::vector<Slot> slots_;
  std::vector<int> drawOrder_;
  std::shared_ptr<Skin> skin_;
};

}  // namespace engine::skeleton
