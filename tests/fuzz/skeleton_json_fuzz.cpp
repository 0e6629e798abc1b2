// Skeleton files: any bytes either read as skeleton data, which then poses and animates without fault,
// or give a SkeletonReadError; nothing else escapes and nothing is allocated beyond the input's size.
#include <cstdint>
#include <string_view>

#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_geometry.h"
#include "engine/skeleton/skeleton_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace engine::skeleton;
  SkeletonJson reader("fuzz.skeleton");
  std::shared_ptr<SkeletonData> skeletonData;
  try {
    skeletonData = reader.Read(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const SkeletonReadError&) {
    return 0;
  }
  Skeleton skeleton(skeletonData);
  for (auto& skin : skeletonData->skins) {
    skeleton.SetSkin(skin);
    skeleton.SetSlotsToSetupPose();
  }
  AnimationState state(skeletonData);
  SkeletonGeometry geometry;
  for (auto& a : skeletonData->animations) {
    state.SetAnimation(0, a, true);
    for (int i = 0; i < 3; ++i) {
      state.Update(0.3f);
      state.Apply(skeleton);
      skeleton.UpdateWorldTransform();
      geometry.Clear();
      AppendGeometry(skeleton, geometry);
    }
  }
  return 0;
}
