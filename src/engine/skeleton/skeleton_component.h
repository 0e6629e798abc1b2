#pragma once
// Skeleton components: SkeletonRenderer shows a posed skeleton; SkeletonAnimation (on world objects) and
// SkeletonGraphic (in the UI) also play an animation state. Animated ones advance at frame step 5, and
// only while active and enabled, so hidden skeletons cost nothing. Drawables read AppendGeometry.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_asset.h"
#include "engine/skeleton/skeleton_geometry.h"

namespace engine::skeleton {

class SkeletonRenderer : public Behaviour {
 public:
  ~SkeletonRenderer() override;
  // A new skeleton (and state) over the data; the initial skin and animation are taken if set.
  void Initialize(std::shared_ptr<SkeletonData> data, std::shared_ptr<SkeletonJson> reader = {});
  void SetSkeletonDataAsset(SkeletonDataAsset* asset);
  SkeletonDataAsset* skeletonDataAsset() const { return asset_.get(); }
  const std::shared_ptr<SkeletonData>& data() const { return data_; }
  // The reader kept with the data (part packages extend the data through it); null when none.
  const std::shared_ptr<SkeletonJson>& reader() const { return reader_; }
  Skeleton* skeleton() const { return skeleton_.get(); }
  // Null for a plain renderer.
  AnimationState* state() const { return state_.get(); }

  std::string initialSkinName;
  std::string animationName;  // played looping on track 0 when initialised
  bool loop = true;
  float timeScale = 1;
  // Slots drawn by separate part renderers, in order.
  std::vector<int> separatorSlots;
  // The drawing order of the skeleton's own mesh.
  int sortingOrder = 0;
  uint32_t renderingLayerMask = 1;

  // Bones and slots to the setup pose, the state applied, world transforms updated.
  void Refresh();
  // Advances the state by dt (scaled) and poses the skeleton.
  void Advance(float dt);
  void AppendGeometry(SkeletonGeometry& out) const;

  void OnDestroy() override;
  static void AdvanceAll(float dt);

 protected:
  explicit SkeletonRenderer(bool animated);
  SkeletonRenderer() : SkeletonRenderer(false) {}

 private:
  bool animated_;
  Ref<SkeletonDataAsset> asset_;
  std::shared_ptr<SkeletonData> data_;
  std::shared_ptr<SkeletonJson> reader_;
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
};

// The world kind.
class SkeletonAnimation : public SkeletonRenderer {
 public:
  SkeletonAnimation() : SkeletonRenderer(true) {}
};

// The UI kind.
class SkeletonGraphic : public SkeletonRenderer {
 public:
  SkeletonGraphic() : SkeletonRenderer(true) {}
};

}  // namespace engine::skeleton
