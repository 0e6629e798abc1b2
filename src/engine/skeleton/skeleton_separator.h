#pragma once
// Parts of a skeleton drawn apart (a hand in front of a held item, say): the separator keeps a list of
// part renderers, each a child object that will draw a run of slots with its own sorting order. Only
// their ordering data lives here; the drawables read it.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine::skeleton {

class SkeletonPartsRenderer : public Component {
 public:
  int sortingOrder = 0;
  uint32_t renderingLayerMask = 1;
};

class SkeletonRenderSeparator : public Behaviour {
 public:
  std::vector<Ref<SkeletonPartsRenderer>> partsRenderers;
  // A new parts renderer on a child object, ordered `sortingOrderStep` after the last one.
  SkeletonPartsRenderer* AddPartsRenderer(int sortingOrderStep = 5);
};

}  // namespace engine::skeleton
