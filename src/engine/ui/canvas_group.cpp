/*
 * Decides whether UI reacts, blocks raycasts and how opaque it is by walking from an object up its
 * parents. The three queries share one walk and differ only in how they combine the enabled
 * groups. A null object yields true, true and 1.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// Visits the enabled groups from the object up until one ignores its parents; stops when visit says so.
template <typename Visit>
void ForEachGroup(const SceneObject* object, Visit visit) {
  for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
    bool stop = false;
    for (auto& c : t->sceneObject()->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      if (!visit(*g)) return;
      if (g->ignoreParentGroups) stop = true;
    }
    // Tested after the component loop, so later groups on the same object are still visited.
    if (stop) return;
  }
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const SceneObject* object) {
  bool allowed = true;
  // The assigned value is also returned, so the first false ends the walk.
  ForEachGroup(object, [&](const CanvasGroup& g) { return allowed = g.interactable; });
  return allowed;
}

bool CanvasGroup::BlocksRaycasts(const SceneObject* object) {
  bool blocks = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { return blocks = g.blocksRaycasts; });
  return blocks;
}

float CanvasGroup::Alpha(const SceneObject* object) {
  float alpha = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) {
    alpha *= g.alpha;
    return true;
  });
  return alpha;
}

}  // namespace engine
