/*
 * Keeps the list of enabled raycasters and decides which of two hits lies in front. The list is
 * shared by the whole process and holds plain pointers, so both OnDisable and OnDestroy take the
 * raycaster out. Removing one that is already gone does nothing, so the two may run in turn.
 */
#include "engine/ui/base_raycaster.h"

#include <algorithm>

namespace engine {
namespace {
std::vector<BaseRaycaster*>& Enabled() {
  static std::vector<BaseRaycaster*> list;
  return list;
}
void Remove(BaseRaycaster* r) { std::erase(Enabled(), r); }
}  // namespace

const std::vector<BaseRaycaster*>& BaseRaycaster::All() { return Enabled(); }

void BaseRaycaster::OnEnable() {
  // Enabling twice keeps the first place and adds no duplicate, which would repeat its hits.
  if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void BaseRaycaster::OnDisable() { Remove(this); }
void BaseRaycaster::OnDestroy() { Remove(this); }

bool RaycastComesFirst(const RaycastResult& a, const RaycastResult& b) {
  // Raycaster priorities count only between two different raycasters; the first one that differs
  // decides.
  if (a.module != b.module && a.module && b.module) {
    if (a.module->eventCameraDepth() != b.module->eventCameraDepth())
      return a.module->eventCameraDepth() > b.module->eventCameraDepth();
    if (a.module->sortOrderPriority() != b.module->sortOrderPriority())
      return a.module->sortOrderPriority() > b.module->sortOrderPriority();
    if (a.module->renderOrderPriority() != b.module->renderOrderPriority())
      return a.module->renderOrderPriority() > b.module->renderOrderPriority();
  }
  if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
  // Depths from different raycasters are not comparable, so they are skipped and distance decides,
  // nearest first.
  if (a.depth != b.depth && a.module == b.module) return a.depth > b.depth;
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.index < b.index;
}

}  // namespace engine
