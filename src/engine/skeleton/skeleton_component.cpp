/*
 * Gives components a Skeleton over shared data and, for the animated kinds, an AnimationState that
 * poses it. Animated components put themselves in one static list when constructed, and a hook in
 * the Animate phase walks that list through AdvanceAll. Until Initialize has been given data,
 * Refresh, Advance and AppendGeometry do nothing.
 */
#include "engine/skeleton/skeleton_component.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"

namespace engine::skeleton {
namespace {

std::vector<SkeletonRenderer*>& Animated() {
  static std::vector<SkeletonRenderer*> list;  // live animated skeletons; null where removed mid-advance
  return list;
}
// While set, the destructor nulls its list entry instead of erasing it, so the positions
// AdvanceAll is walking do not shift.
bool g_advancing = false;

const DefaultHook kAdvanceHook{FramePhase::Animate, HookRank::Skeleton, "skeleton",
                               [] { SkeletonRenderer::AdvanceAll(Time::frameTime()); }};

}  // namespace

SkeletonRenderer::SkeletonRenderer(bool animated) : animated_(animated) {
  if (animated_) Animated().push_back(this);
}

SkeletonRenderer::~SkeletonRenderer() {
  auto& list = Animated();
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  if (g_advancing) *it = nullptr;
  else list.erase(it);
}

void SkeletonRenderer::OnDestroy() {
  if (state_) state_->ClearTracks();
}

void SkeletonRenderer::Initialize(std::shared_ptr<SkeletonData> data, std::shared_ptr<SkeletonJson> reader) {
  data_ = std::move(data);
  reader_ = std::move(reader);
  skeleton_.reset();
  state_.reset();
  if (!data_) return;
  skeleton_ = std::make_unique<Skeleton>(data_);
  if (!initialSkinName.empty()) skeleton_->SetSkin(initialSkinName);
  // Must follow SetSkin, which by itself leaves the slots showing what they did.
  skeleton_->SetSlotsToSetupPose();
  if (animated_) {
    state_ = std::make_unique<AnimationState>(data_);
    if (!animationName.empty()) state_->SetAnimation(0, animationName, loop);
  }
  Refresh();
}

void SkeletonRenderer::SetSkeletonDataAsset(SkeletonDataAsset* asset) {
  asset_ = Ref<SkeletonDataAsset>(asset);
  if (asset) Initialize(asset->data(), asset->reader());
  else Initialize(nullptr);
}

void SkeletonRenderer::Refresh() {
  if (!skeleton_) return;
  skeleton_->SetBonesToSetupPose();
  skeleton_->ResetSlotColorsAndDeforms();
  if (state_) state_->Apply(*skeleton_);
  // Last, because world transforms are computed from the local poses the state has just written.
  skeleton_->UpdateWorldTransform();
}

void SkeletonRenderer::Advance(float dt) {
  if (!skeleton_) return;
  if (state_) {
    state_->Update(dt * timeScale);
    state_->Apply(*skeleton_);
  }
  skeleton_->UpdateWorldTransform();
}

void SkeletonRenderer::AppendGeometry(SkeletonGeometry& out) const {
  if (skeleton_) skeleton::AppendGeometry(*skeleton_, out);
}

void SkeletonRenderer::AdvanceAll(float dt) {
  auto& list = Animated();
  g_advancing = true;
  // Indexed, with the size read anew each step: a skeleton created during an Advance may
  // reallocate the list, and is itself reached in this pass.
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->isActiveAndEnabled() && !list[i]->destroyRequested()) list[i]->Advance(dt);
  g_advancing = false;
  std::erase(list, nullptr);
}

}  // namespace engine::skeleton
