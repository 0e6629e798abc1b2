/*
 * Stores a skin's attachments in a list, with an index from slot and name to list position. Both
 * must change together, so the merging functions add entries through SetAttachment. Tinted merging
 * also fills a palette of colours by attachment name, which PaletteColor reads back.
 */
#include "engine/skeleton/skin.h"

#include <algorithm>

namespace engine::skeleton {

// An existing slot and name keeps its list position and only swaps the attachment.
void Skin::SetAttachment(int slot, const std::string& name, std::shared_ptr<Attachment> attachment) {
  auto key = std::make_pair(slot, name);
  if (auto it = index_.find(key); it != index_.end()) {
    entries_[it->second].attachment = std::move(attachment);
    return;
  }
  index_.emplace(std::move(key), entries_.size());
  entries_.push_back({slot, name, std::move(attachment)});
}

std::shared_ptr<Attachment> Skin::GetShared(int slot, const std::string& name) const {
  auto it = index_.find(std::make_pair(slot, name));
  return it == index_.end() ? nullptr : entries_[it->second].attachment;
}

Attachment* Skin::GetAttachment(int slot, const std::string& name) const { return GetShared(slot, name).get(); }

void Skin::RemoveAttachment(int slot, const std::string& name) {
  auto it = index_.find(std::make_pair(slot, name));
  if (it == index_.end()) return;
  size_t at = it->second;
  index_.erase(it);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
  // Entries behind the erased one moved down by one, so their indices must follow: after removing
  // 1, index 2 becomes 1.
  for (auto& [k, i] : index_)
    if (i > at) --i;
}

void Skin::SetPaletteColor(const std::string& attachmentName, Color c) {
  if (!palette_) palette_ = std::make_shared<Palette>();
  (*palette_)[attachmentName] = c;
}

const Color* Skin::PaletteColor(const std::string& attachmentName) const {
  if (!palette_) return nullptr;
  auto it = palette_->find(attachmentName);
  if (it == palette_->end()) return nullptr;
  const Color& c = it->second;
  // A colour with all four channels near zero counts as not set; opaque black has alpha 1 and is
  // returned.
  if (c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a < 1e-10f) return nullptr;
  return &c;
}

// Bones and constraints already present aren't repeated. On the same slot and name the other
// skin's attachment wins, and it is shared, not copied.
void Skin::AddSkin(const Skin& other) {
  for (int b : other.bones_)
    if (std::find(bones_.begin(), bones_.end(), b) == bones_.end()) bones_.push_back(b);
  for (auto& c : other.constraints_)
    if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
  for (auto& e : other.entries_) SetAttachment(e.slot, e.name, e.attachment);
}

// "arm_b" gives "arm", so both paths find the same tint.
std::string TintKeyOfPath(const std::string& path) {
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, "_b") == 0) return path.substr(0, path.size() - 2);
  return path;
}

void Skin::AddSkinTinted(const Skin& other, const uint8_t (&partTint)[4],
                         const std::map<std::string, std::array<uint8_t, 4>>* attachmentTints) {
  auto toColor = [](const uint8_t* b) { return Color(b[0] / 255.f, b[1] / 255.f, b[2] / 255.f, b[3] / 255.f); };
  for (int b : other.bones_)
    if (std::find(bones_.begin(), bones_.end(), b) == bones_.end()) bones_.push_back(b);
  for (auto& c : other.constraints_)
    if (std::find(constraints_.begin(), constraints_.end(), c) == constraints_.end()) constraints_.push_back(c);
  for (auto& e : other.entries_) {
    std::shared_ptr<Attachment> a = e.attachment;
    if (!a) continue;
    if (a->kind() == AttachmentKind::Mesh) {
      std::string key = a->path;
      if (attachmentTints) key = TintKeyOfPath(key);
      // Without a map this iterator is only a placeholder and must not be compared, hence the null
      // test first in the next condition.
      auto it = attachmentTints ? attachmentTints->find(key) : decltype(attachmentTints->end()){};
      if (attachmentTints && it != attachmentTints->end())
        SetPaletteColor(a->name, toColor(it->second.data()));
      else
        SetPaletteColor(a->name, toColor(partTint));
    } else {
      // The colour is written into the attachment itself, so a copy keeps the other skin
      // unchanged. Meshes stay shared, as their tint goes to this skin's palette.
      a = a->Copy();
      a->color = toColor(partTint);
    }
    SetAttachment(e.slot, e.name, std::move(a));
  }
}

}  // namespace engine::skeleton
