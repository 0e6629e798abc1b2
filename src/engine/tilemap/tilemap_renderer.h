#pragma once
// How a tilemap takes its place in the drawing: sorting layer by name, order within the layer, and the
// corner its cells are laid from. The drawing itself registers with the renderer; the geometry it draws is
// AppendTilemapQuads (tilemap_geometry.h).
#include <string>

#include "engine/assets/material.h"
#include "engine/core/component.h"

namespace engine {


class TilemapRenderer : public Behaviour {
 public:
  // The corner drawing starts from: later cells draw over earlier ones.
  enum class SortOrder { BottomLeft = 0, BottomRight = 1, TopLeft = 2, TopRight = 3 };
  enum class Mode { Chunk = 0, Individual = 1 };

  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  SortOrder sortOrder = SortOrder::BottomLeft;
  Mode mode = Mode::Chunk;
  Ref<Material> material;
};

}  // namespace engine
