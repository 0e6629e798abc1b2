#pragma once
// The quads a tilemap draws, independent of any renderer: one quad (four vertices, counter-clockwise
// from the cell's corner) per cell with a plain tile, in the renderer's sort order, in world space.
#include <vector>

#include "engine/core/math/color.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/tilemap/tilemap.h"
#include "engine/tilemap/tilemap_renderer.h"

namespace engine {

struct TileVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
};

// Appends 4 vertices per drawn cell to `out` and returns the number of quads appended. The colour is the
// tilemap's colour times the tile's times the cell's; uvs are the sprite's rectangle in its texture
// (0..1 without a sprite).
int AppendTilemapQuads(const Tilemap& tilemap, TilemapRenderer::SortOrder order, std::vector<TileVertex>& out);

}  // namespace engine
