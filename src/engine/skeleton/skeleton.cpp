#include "engine/skeleton/skeleton.h"

#include <cmath>

namespace engine::skeleton {
namespace {

constexpr float kDegRad = 3.14159265358979323846f / 180.f;
constexpr float kRadDeg = 180.f / 3.14159265358979323846f;

}  // namespace

void Bone::SetToSetupPose() {
  x = data->x, y = data->y, rotation = data->rotation, scaleX = data->scaleX, scaleY = data->scaleY;
  shearX = data->shearX, shearY = data->shearY;
}

float Bone::WorldRotationX() const { return std::atan2(c, a) * kRadDeg; }

Skeleton::Skeleton(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
  bones_.resize(data_->bones.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    bones_[i].data = &data_->bones[i];
    bones_[i].parent = data_->bones[i].parent;
  }
  slots_.resize(data_->slots.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    slots_[i].data = &data_->slots[i];
    slots_[i].bone = data_->slots[i].bone;
  }
  SetToSetupPose();
  UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
  int i = data_->FindBone(name);
  return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

Slot* Skeleton::FindSlot(std::string_view name) {
  int i = data_->FindSlot(name);
  return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

void Skeleton::UpdateWorldTransform() {
  for (Bone& bone : bones_) {
    const float rx = (bone.rotation + bone.shearX) * kDegRad, ry = (bone.rotation + 90 + bone.shearY) * kDegRad;
    float la = std::cos(rx) * bone.scaleX, lb = std::cos(ry) * bone.scaleY;
    float lc = std::sin(rx) * bone.scaleX, ld = std::sin(ry) * bone.scaleY;
    if (bone.parent < 0) {
      bone.a = la * scaleX, bone.b = lb * scaleX, bone.c = lc * scaleY, bone.d = ld * scaleY;
      bone.worldX = bone.x * scaleX + x;
      bone.worldY = bone.y * scaleY + y;
      continue;
    }
    const Bone& p = bones_[static_cast<size_t>(bone.parent)];
    float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    bone.worldX = pa * bone.x + pb * bone.y + p.worldX;
    bone.worldY = pc * bone.x + pd * bone.y + p.worldY;
    switch (bone.data->inherit) {
      case Inherit::Normal:
        bone.a = pa * la + pb * lc, bone.b = pa * lb + pb * ld;
        bone.c = pc * la + pd * lc, bone.d = pc * lb + pd * ld;
        continue;
      case Inherit::OnlyTranslation:
        bone.a = la, bone.b = lb, bone.c = lc, bone.d = ld;
        break;
      case Inherit::NoRotationOrReflection: {
        float s = pa * pa + pc * pc, prx;
        if (s > 0.0001f) {
          s = std::fabs(pa * pd - pb * pc) / s;
          pa /= scaleX;
          pc /= scaleY;
          pb = pc * s;
          pd = pa * s;
          prx = std::atan2(pc, pa) * kRadDeg;
        } else {
          pa = 0, pc = 0;
          prx = 90 - std::atan2(pd, pb) * kRadDeg;
        }
        float r1 = (bone.rotation + bone.shearX - prx) * kDegRad, r2 = (bone.rotation + bone.shearY - prx + 90) * kDegRad;
        la = std::cos(r1) * bone.scaleX, lb = std::cos(r2) * bone.scaleY;
        lc = std::sin(r1) * bone.scaleX, ld = std::sin(r2) * bone.scaleY;
        bone.a = pa * la - pb * lc, bone.b = pa * lb - pb * ld;
        bone.c = pc * la + pd * lc, bone.d = pc * lb + pd * ld;
        break;
      }
      case Inherit::NoScale:
      case Inherit::NoScaleOrReflection: {
        float cosine = std::cos(bone.rotation * kDegRad), sine = std::sin(bone.rotation * kDegRad);
        float za = (pa * cosine + pb * sine) / scaleX, zc = (pc * cosine + pd * sine) / scaleY;
        float s = std::sqrt(za * za + zc * zc);
        if (s > 0.00001f) s = 1 / s;
        za *= s, zc *= s;
        s = std::sqrt(za * za + zc * zc);
        if (bone.data->inherit == Inherit::NoScale && ((pa * pd - pb * pc < 0) != ((scaleX < 0) != (scaleY < 0)))) s = -s;
        float r = 3.14159265358979f / 2 + std::atan2(zc, za);
        float zb = std::cos(r) * s, zd = std::sin(r) * s;
        la = std::cos(bone.shearX * kDegRad) * bone.scaleX;
        lb = std::cos((90 + bone.shearY) * kDegRad) * bone.scaleY;
        lc = std::sin(bone.shearX * kDegRad) * bone.scaleX;
        ld = std::sin((90 + bone.shearY) * kDegRad) * bone.scaleY;
        bone.a = za * la + zb * lc, bone.b = za * lb + zb * ld;
        bone.c = zc * la + zd * lc, bone.d = zc * lb + zd * ld;
        break;
      }
    }
    bone.a *= scaleX, bone.b *= scaleX, bone.c *= scaleY, bone.d *= scaleY;
  }
}

void Skeleton::SetToSetupPose() {
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
  for (Bone& b : bones_) b.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
  drawOrder_.resize(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    drawOrder_[i] = static_cast<int>(i);
    Slot& s = slots_[i];
    s.color = s.data->color;
    s.SetAttachment(s.data->attachmentName.empty() ? nullptr : GetAttachment(static_cast<int>(i), s.data->attachmentName));
    s.deform.clear();
  }
}

void Skeleton::ResetSlotColorsAndDeforms() {
  for (Slot& s : slots_) {
    s.color = s.data->color;
    s.deform.clear();
  }
}

bool Skeleton::SetSkin(std::string_view name) {
  for (auto& s : data_->skins)
    if (s && s->name() == name) {
      skin_ = s;
      return true;
    }
  return false;
}

std::shared_ptr<Attachment> Skeleton::GetAttachment(int slot, const std::string& name) const {
  if (skin_)
    if (auto a = skin_->GetShared(slot, name)) return a;
  if (data_->defaultSkin) return data_->defaultSkin->GetShared(slot, name);
  return nullptr;
}

bool Skeleton::SetAttachment(std::string_view slotName, const std::string& name) {
  int i = data_->FindSlot(slotName);
  if (i < 0) return false;
  if (name.empty()) {
    slots_[static_cast<size_t>(i)].SetAttachment(nullptr);
    return true;
  }
  auto a = GetAttachment(i, name);
  if (!a) return false;
  slots_[static_cast<size_t>(i)].SetAttachment(std::move(a));
  return true;
}

}  // namespace engine::skeleton
