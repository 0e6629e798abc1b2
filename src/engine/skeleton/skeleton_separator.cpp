/*
 * Adds a part renderer to a separator on a new child object, ordered after the list's last
 * non-empty part.
 */
#include "engine/skeleton/skeleton_separator.h"

#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine::skeleton {

SkeletonPartsRenderer* SkeletonRenderSeparator::AddPartsRenderer(int sortingOrderStep) {
  int last = 0;
  // The last part counts, not the highest: orders 5, 20, 10 with step 5 give 15.
  for (auto& p : partsRenderers)
    if (p) last = p->sortingOrder;
  auto* go = SceneObject::Create("Part" + std::to_string(partsRenderers.size()));
  go->transform()->SetParent(sceneObject()->transform(), false);
  auto* part = go->AddComponent<SkeletonPartsRenderer>();
  part->sortingOrder = last + sortingOrderStep;
  partsRenderers.emplace_back(part);
  return part;
}

}  // namespace engine::skeleton
