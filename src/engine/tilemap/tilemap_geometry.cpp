/*
 * Turns a tilemap's cells into world-space quads by walking its bounding box in the requested
 * order. Vertices are appended in groups of four, so their order in the output is the drawing
 * order.
 */
#include "engine/tilemap/tilemap_geometry.h"

#include "engine/core/transform.h"

namespace engine {

namespace {
Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

int AppendTilemapQuads(const Tilemap& tilemap, TilemapRenderer::SortOrder order, std::vector<TileVertex>& out) {
  const BoundsInt b = tilemap.cellBounds();
  if (b.size.x <= 0 || b.size.y <= 0) return 0;
  using S = TilemapRenderer::SortOrder;
  const bool fromRight = order == S::BottomRight || order == S::TopRight;
  const bool fromTop = order == S::TopLeft || order == S::TopRight;
  const Matrix4x4& toWorld = tilemap.transform()->localToWorldMatrix();
  int quads = 0;
  // Layers run from low to high z in every sort order; only rows and columns are reversed.
  for (int z = b.zMin(); z < b.zMax(); ++z) {
    for (int row = 0; row < b.size.y; ++row) {
      const int y = fromTop ? b.yMax() - 1 - row : b.yMin() + row;
      for (int col = 0; col < b.size.x; ++col) {
        const int x = fromRight ? b.xMax() - 1 - col : b.xMin() + col;
        // Empty cells and other tile kinds both come back null and add no vertices.
        const Tile* tile = AsPlainTile(tilemap.GetTile({x, y, z}));
        if (!tile) continue;
        Vector2 uv0{0, 0}, uv1{1, 1};
        if (const Sprite* s = tile->sprite.get(); s && s->texture()) {
          const float tw = float(s->texture()->width()), th = float(s->texture()->height());
          if (tw > 0 && th > 0) {
            // A rectangle 32 wide at x 32 in a texture 128 wide gives u from 0.25 to 0.5. A
            // texture without a size keeps 0..1, avoiding a division by zero.
            uv0 = {s->rect().x / tw, s->rect().y / th};
            uv1 = {(s->rect().x + s->rect().width) / tw, (s->rect().y + s->rect().height) / th};
          }
        }
        const Color c = Mul(Mul(tilemap.color, tile->color), tilemap.GetColor({x, y, z}));
        // Corners come from neighbouring cell coordinates put through the layout, so an isometric
        // cell becomes a diamond.
        const Vector3 corners[4] = {
            tilemap.CellToLocalInterpolated(Vector3(float(x), float(y), float(z))),
            tilemap.CellToLocalInterpolated(Vector3(float(x + 1), float(y), float(z))),
            tilemap.CellToLocalInterpolated(Vector3(float(x + 1), float(y + 1), float(z))),
            tilemap.CellToLocalInterpolated(Vector3(float(x), float(y + 1), float(z))),
        };
        // Must list its corners in the same order as the positions above.
        const Vector2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        for (int i = 0; i < 4; ++i) out.push_back({toWorld.MultiplyPoint3x4(corners[i]), uvs[i], c});
        ++quads;
      }
    }
  }
  return quads;
}

}  // namespace engine
