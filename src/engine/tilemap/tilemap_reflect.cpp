// Tilemaps for scripts and templates: Engine.Grid, Engine.Tilemap, Engine.TilemapRenderer, Engine.Tile,
// Engine.TileBase and Engine.BoundsInt. A tilemap's cells are authored in templates through the field
// "cells" (tilemap_cells.h).
#include <memory>
#include <optional>

#include "engine/lua/bind.h"
#include "engine/tilemap/bounds_int_value.h"
#include "engine/tilemap/tilemap_cells.h"
#include "engine/tilemap/tilemap_geometry.h"

namespace engine {
namespace {

// Both arguments may be left out; a missing one becomes a value-initialised Vector3Int. The second
// is a size, not the far corner, and the braces rely on BoundsInt taking position before size.
BoundsInt MakeBounds(std::optional<Vector3Int> position, std::optional<Vector3Int> size) {
  return {position.value_or(Vector3Int{}), size.value_or(Vector3Int{})};
}
// These free functions turn member functions of BoundsInt into script properties. They are
// registered with a getter alone, so a script moves the edges by writing position or size, which
// are registered as fields.
int BXMin(const BoundsInt& b) { return b.xMin(); }
int BYMin(const BoundsInt& b) { return b.yMin(); }
int BZMin(const BoundsInt& b) { return b.zMin(); }
int BXMax(const BoundsInt& b) { return b.xMax(); }
int BYMax(const BoundsInt& b) { return b.yMax(); }
int BZMax(const BoundsInt& b) { return b.zMax(); }
Vector3Int BMin(const BoundsInt& b) { return b.min(); }
Vector3Int BMax(const BoundsInt& b) { return b.max(); }
bool BContains(const BoundsInt& b, Vector3Int p) { return b.Contains(p); }
// Backs __eq. Without that metamethod Lua compares userdata by identity, and two separately made
// bounds with the same numbers would be unequal.
bool BEq(const BoundsInt& a, const BoundsInt& b) { return a == b; }

// Tiles are made as shared pointers because SetTile takes one and GetTile returns one, so a script
// and a tilemap can share ownership of the same tile.
std::shared_ptr<TileBase> NewTileBase() { return std::make_shared<TileBase>(); }
std::shared_ptr<Tile> NewTile() { return std::make_shared<Tile>(); }
Sprite* TileSprite(Tile& t) { return t.sprite.get(); }
void SetTileSprite(Tile& t, Sprite* s) { t.sprite = s; }
// Enums cross to scripts as plain integers, so these numbers must agree with the ColliderType
// enumeration registered below.
int TileColliderType(Tile& t) { return static_cast<int>(t.colliderType); }
void SetTileColliderType(Tile& t, int v) {
  // Checked before the cast, since static_cast would take other integers without complaint.
  // Assigning 3 throws and colliderType keeps its old value.
  if (v < 0 || v > 2) throw std::invalid_argument("Tile.colliderType must be 0..2");
  t.colliderType = static_cast<Tile::ColliderType>(v);
}

// Returns a copy: changing one component of the result leaves the grid as it was, so a new size
// has to be assigned as a whole vector. The same goes for cellGap.
Vector3 CellSize(Grid& g) { return g.cellSize; }
void SetCellSize(Grid& g, Vector3 v) { g.cellSize = v; }
Vector3 CellGap(Grid& g) { return g.cellGap; }
void SetCellGap(Grid& g, Vector3 v) { g.cellGap = v; }
int Layout(Grid& g) { return static_cast<int>(g.cellLayout); }
void SetLayout(Grid& g, int v) {
  // The accepted values are listed one by one because they have a gap: a range check of 0..3 would
  // let 1 through, which is not among the layouts registered for scripts.
  if (v != 0 && v != 2 && v != 3) throw std::invalid_argument("Grid.cellLayout must be Rectangle (0), Isometric (2) or IsometricZAsY (3)");
  g.cellLayout = static_cast<CellLayout>(v);
}
Vector3 GridCellToLocal(Grid& g, Vector3Int c) { return g.CellToLocal(c); }
Vector3Int GridLocalToCell(Grid& g, Vector3 p) { return g.LocalToCell(p); }

// The shared pointer keeps the tile alive for the caller even if the cell is cleared or given
// another tile afterwards.
std::shared_ptr<TileBase> GetTile(Tilemap& m, Vector3Int c) { return m.GetTileShared(c); }
void SetTile(Tilemap& m, Vector3Int c, std::shared_ptr<TileBase> t) { m.SetTile(c, std::move(t)); }
BoundsInt CellBounds(Tilemap& m) { return m.cellBounds(); }
void CompressBounds(Tilemap& m) { m.CompressBounds(); }
int TileCount(Tilemap& m) { return m.tileCount(); }

int SortOrderOf(TilemapRenderer& r) { return static_cast<int>(r.sortOrder); }
void SetSortOrderOf(TilemapRenderer& r, int v) {
  // The bounds match the four corners of SortOrder. QuadCount hands sortOrder straight to
  // AppendTilemapQuads, so a bad number is stopped here, before it is stored.
  if (v < 0 || v > 3) throw std::invalid_argument("TilemapRenderer.sortOrder must be 0..3");
  r.sortOrder = static_cast<TilemapRenderer::SortOrder>(v);
}
int ModeOf(TilemapRenderer& r) { return static_cast<int>(r.mode); }
void SetModeOf(TilemapRenderer& r, int v) {
  // A further Mode needs this limit raised and its name added to the enumeration below, or scripts
  // cannot select it.
  if (v < 0 || v > 1) throw std::invalid_argument("TilemapRenderer.mode must be 0 or 1");
  r.mode = static_cast<TilemapRenderer::Mode>(v);
}
Material* MaterialOf(TilemapRenderer& r) { return r.material.get(); }
void SetMaterialOf(TilemapRenderer& r, Material* m) { r.material = m; }
// The drawn quads' count, for scripts and tests that check what a tilemap will draw.
int QuadCount(TilemapRenderer& r) {
  // The tilemap is looked up on the same scene object at each read, not remembered, so the count
  // follows a Tilemap that is added later. With none there, the count is 0 and no error is raised.
  Tilemap* m = r.sceneObject()->GetComponent<Tilemap>();
  if (!m) return 0;
  // The vertices are built only to be counted and are dropped on return, so each read of quadCount
  // pays for generating the geometry.
  std::vector<TileVertex> v;
  return AppendTilemapQuads(*m, r.sortOrder, v);
}

}  // namespace

// Binds the functions above and the classes' own members to script names. A property given one
// function is read-only; one given two goes through the setter and its checks. The enumeration
// numbers repeat the C++ values by hand, so an enum, its setter's check and its table here must
// change together. Flags are bits and add up: LockColor with LockTransform is 3. The last entry
// adds "cells" with a JSON reader and a copier; both cast from void*, so they must be handed
// Tilemap objects.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<BoundsInt>("Engine.BoundsInt")
      .constructor<&MakeBounds>()
      .field<&BoundsInt::position>("position")
      .field<&BoundsInt::size>("size")
      .property<&BXMin>("xMin")
      .property<&BYMin>("yMin")
      .property<&BZMin>("zMin")
      .property<&BXMax>("xMax")
      .property<&BYMax>("yMax")
      .property<&BZMax>("zMax")
      .property<&BMin>("min")
      .property<&BMax>("max")
      .method<&BContains>("Contains")
      .meta<&BEq>("__eq");
  ClassBuilder<TileBase>("Engine.TileBase").constructor<&NewTileBase>().field<&TileBase::name>("name");
  ClassBuilder<Tile>("Engine.Tile")
      .base<TileBase>()
      .constructor<&NewTile>()
      .field<&Tile::spriteKey>("spriteKey")
      .property<&TileSprite, &SetTileSprite>("sprite")
      .field<&Tile::color>("color")
      .field<&Tile::flags>("flags")
      .property<&TileColliderType, &SetTileColliderType>("colliderType")
      .enumeration("ColliderType", {{"None", 0}, {"Sprite", 1}, {"Grid", 2}})
      .enumeration("Flags", {{"None", 0}, {"LockColor", 1}, {"LockTransform", 2}, {"InstantiateRuntimeOnly", 4},
                             {"KeepObjectOnSwap", 8}});
  ClassBuilder<Grid>("Engine.Grid")
      .base<Component>()
      .property<&CellSize, &SetCellSize>("cellSize")
      .property<&CellGap, &SetCellGap>("cellGap")
      .property<&Layout, &SetLayout>("cellLayout")
      .method<&GridCellToLocal>("CellToLocal")
      .method<&GridLocalToCell>("LocalToCell")
      .method<&Grid::CellToWorld>("CellToWorld")
      .method<&Grid::WorldToCell>("WorldToCell")
      .method<&Grid::GetCellCenterWorld>("GetCellCenterWorld")
      .enumeration("CellLayout", {{"Rectangle", 0}, {"Isometric", 2}, {"IsometricZAsY", 3}});
  ClassBuilder<Tilemap>("Engine.Tilemap")
      .base<Component>()
      .field<&Tilemap::tileAnchor>("tileAnchor")
      .field<&Tilemap::color>("color")
      .method<&GetTile>("GetTile")
      .method<&SetTile>("SetTile")
      .method<&Tilemap::HasTile>("HasTile")
      .method<&Tilemap::ClearAllTiles>("ClearAllTiles")
      .method<&Tilemap::GetUsedTilesCount>("GetUsedTilesCount")
      .method<&Tilemap::GetColor>("GetColor")
      .method<&Tilemap::SetColor>("SetColor")
      .method<&CompressBounds>("CompressBounds")
      .property<&CellBounds>("cellBounds")
      .property<&TileCount>("tileCount")
      .method<&Tilemap::CellToWorld>("CellToWorld")
      .method<&Tilemap::WorldToCell>("WorldToCell")
      .method<&Tilemap::GetCellCenterWorld>("GetCellCenterWorld");
  ClassBuilder<TilemapRenderer>("Engine.TilemapRenderer")
      .base<Behaviour>()
      .field<&TilemapRenderer::sortingLayerName>("sortingLayerName")
      .field<&TilemapRenderer::sortingOrder>("sortingOrder")
      .property<&SortOrderOf, &SetSortOrderOf>("sortOrder")
      .property<&ModeOf, &SetModeOf>("mode")
      .property<&MaterialOf, &SetMaterialOf>("material")
      .property<&QuadCount>("quadCount")
      .enumeration("SortOrder", {{"BottomLeft", 0}, {"BottomRight", 1}, {"TopLeft", 2}, {"TopRight", 3}})
      .enumeration("Mode", {{"Chunk", 0}, {"Individual", 1}});
  // Cells are written in templates only (a palette and rows); scripts set them with SetTile.
  reflect::Registry::Instance()
      .Add(typeid(Tilemap), "Engine.Tilemap", reflect::ClassKind::EngineObject)
      .fields.push_back(
          {"cells", [](void* self, const nlohmann::json& j) { SetTilemapCellsFromJson(*static_cast<Tilemap*>(self), j); },
           [](void* to, const void* from) { static_cast<Tilemap*>(to)->CopyCellsFrom(*static_cast<const Tilemap*>(from)); }});
}

}  // namespace engine
