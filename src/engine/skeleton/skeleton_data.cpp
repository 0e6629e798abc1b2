/*
 * Finds parts of the shared setup by name, scanning each list from the front. Bones and slots
 * answer with an index or -1, the rest with a pointer the data still owns, or null.
 */
#include "engine/skeleton/skeleton_data.h"

#include <algorithm>

namespace engine::skeleton {

int SkeletonData::FindBone(std::string_view n) const {
  for (auto& b : bones)
    if (b.name == n) return b.index;
  return -1;
}

int SkeletonData::FindSlot(std::string_view n) const {
  for (auto& s : slots)
    if (s.name == n) return s.index;
  return -1;
}

// Null places are stepped over, as the list may hold them until TrimSkins.
Skin* SkeletonData::FindSkin(std::string_view n) const {
  for (auto& s : skins)
    if (s && s->name() == n) return s.get();
  return nullptr;
}

// Points into the `events` vector, so adding events can invalidate it.
const EventData* SkeletonData::FindEvent(std::string_view n) const {
  for (auto& e : events)
    if (e.name == n) return &e;
  return nullptr;
}

Animation* SkeletonData::FindAnimation(std::string_view n) const {
  for (auto& a : animations)
    if (a->name == n) return a.get();
  return nullptr;
}

bool SkeletonData::HasMerged(std::string_view package) const {
  return std::find(mergedPackages.begin(), mergedPackages.end(), package) != mergedPackages.end();
}

void SkeletonData::TrimSkins() {
  std::erase(skins, nullptr);
  skins.shrink_to_fit();
}

}  // namespace engine::skeleton
