#pragma once
// A global 2D light: a colour and intensity that the 2D-lit sprite program applies to every renderer in
// the sorting layers it targets (all of them when the list is empty). Among several lights covering a
// layer, the last in hierarchy order wins.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/color.h"

namespace engine {

class Light2D : public Behaviour {
 public:
  Color color{1, 1, 1, 1};
  float intensity = 1;
  std::vector<int> targetSortingLayers;  // sorting layer ids; empty: every layer
  bool Lights(int sortingLayer) const {
    if (targetSortingLayers.empty()) return true;
    for (int id : targetSortingLayers)
      if (id == sortingLayer) return true;
    return false;
  }
};

}  // namespace engine
