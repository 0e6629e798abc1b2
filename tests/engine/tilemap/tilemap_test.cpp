// Tilemaps: cells authored in templates (and refused when malformed), and the quads a drawable draws.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/template.h"
#include "engine/core/engine.h"
#include "engine/core/object_clone.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tilemap/tilemap_geometry.h"

namespace {

using namespace engine;
using nlohmann::json;

// Builds a room that holds the grid and a child "floor" that holds the tilemap, with the given
// cells passed through unchecked. That lets the same wrapper carry both good and malformed cells.
json RoomTemplate(json cells) {
  return json{{"name", "room"},
              {"components", json::array({{{"type", "Engine.Grid"}, {"fields", {{"cellSize", {1, 0.5, 0}}}}}})},
              {"children", json::array({{{"name", "floor"},
                                         {"components", json::array({{{"type", "Engine.Tilemap"},
                                                                      {"fields", {{"cells", cells}}}}})}}})}};
}

TEST(TilemapTemplate, RowsBecomeCellsTopRowFirst) {
  Engine e;
  // With origin (-1, 2) and size 3 x 2 the cells span x -1 to 1 and y 2 to 3. "F.W" is y = 3 and
  // "FF " is y = 2. A dot and a space both leave a cell empty without a palette entry, so 2 + 2 =
  // 4 tiles are set.
  json cells = {{"origin", {-1, 2}},
                {"size", {3, 2}},
                {"palette", {{"F", {{"sprite", "Assets/Res/Room/floor.png"}, {"color", {1, 0.5, 0.25}}}},
                             {"W", {{"flags", 3}}}}},
                {"rows", {"F.W", "FF "}}};
  std::string error;
  SceneObject* room = Template::Instantiate(RoomTemplate(cells), nullptr, error);
  ASSERT_NE(room, nullptr) << error;
  auto* map = room->transform()->Find("floor")->sceneObject()->GetComponent<Tilemap>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->tileCount(), 4);
  // The second triple is a size, not a far corner: 3 columns, 2 rows and one layer in z.
  EXPECT_EQ(map->cellBounds(), (BoundsInt{{-1, 2, 0}, {3, 2, 1}}));
  const Tile* f = AsPlainTile(map->GetTile({-1, 3, 0}));  // top row is y = 3
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->spriteKey, "Assets/Res/Room/floor.png");
  EXPECT_FLOAT_EQ(f->color.g, 0.5f);
  EXPECT_EQ(map->GetTile({0, 3, 0}), nullptr);
  EXPECT_EQ(AsPlainTile(map->GetTile({1, 3, 0}))->flags, 3);
  EXPECT_EQ(map->GetTile({-1, 2, 0}), f) << "one palette entry, one shared tile";
  EXPECT_EQ(map->GetTile({1, 2, 0}), nullptr);
  // Counts distinct tiles, not cells: three cells share F and one holds W.
  EXPECT_EQ(map->GetUsedTilesCount(), 2);

  // A copy of the object takes the cells.
  SceneObject* copy = CloneSceneObject(room, nullptr);
  auto* copied = copy->transform()->Find("floor")->sceneObject()->GetComponent<Tilemap>();
  EXPECT_EQ(copied->tileCount(), 4);
  // The same pointer as in the source: the clone copies which tile sits in which cell but shares
  // the tiles themselves.
  EXPECT_EQ(copied->GetTile({-1, 3, 0}), f);
}

TEST(TilemapTemplate, MalformedCellsAreRefusedWithAClearLine) {
  Engine e;
  // One malformed value of "cells" and a part of the message it must give. The size cases pass no
  // rows, so the size has to be judged before the rows are counted. The two huge sizes multiply to
  // 10^10 and 10^12, both beyond 32 bits, so the limit of 4194304 must be checked without a
  // product that wraps round.
  struct Case {
    json cells;
    const char* says;
  } cases[] = {
      {{{"size", {0, 4}}, {"rows", json::array()}}, "size 0 x 4 is empty"},
      {{{"size", {3, -1}}, {"rows", json::array()}}, "size 3 x -1 is empty"},
      {{{"size", {100000, 100000}}, {"rows", json::array()}}, "size 100000 x 100000 is more than the 4194304 cells"},
      {{{"size", {1000000, 1000000}}, {"rows", json::array()}}, "is more than the 4194304 cells"},
      {{{"size", {2, 2}}, {"rows", {"..", "..", ".."}}}, "3 rows for a height of 2"},
      {{{"size", {2, 1}}, {"rows", {"..."}}}, "row 0 has 3 cells for a width of 2"},
      {{{"size", {2, 1}}, {"rows", {"X."}}}, "uses key 'X'"},
      {{{"rows", {"."}}}, "\"size\" is missing"},
      {{{"size", {1.5, 1}}, {"rows", {"."}}}, "\"size\" must be two whole numbers"},
      {{{"size", {1, 1}}, {"palette", {{"FF", json::object()}}}, {"rows", {"."}}}, "palette key \"FF\""},
      {json::array(), "must be an object"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(Template::Instantiate(RoomTemplate(c.cells), nullptr, error), nullptr) << c.cells.dump();
    // The message has to name the field as well as the reason, so that an author can find the
    // place in the template.
    EXPECT_NE(error.find("field \"cells\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Looked up once after the loop, so a room left behind by any of the cases would be found here.
  EXPECT_EQ(SceneObject::Find("room"), nullptr) << "nothing of a refused template stays";
}

TEST(TilemapGeometry, QuadsFollowTheSortOrderWithCellCornersUvsAndColours) {
  Engine e;
  SceneObject* grid = SceneObject::Create("grid");
  grid->AddComponent<Grid>()->cellSize = {2, 1, 0};
  SceneObject* o = SceneObject::Create("map");
  o->transform()->SetParent(grid->transform(), false);
  // The offset of 10 shows up in every expected x below, which proves that the vertices include
  // the map's own transform and not just the cell position.
  o->transform()->SetLocalPosition({10, 0, 0});
  auto* map = o->AddComponent<Tilemap>();
  auto a = std::make_shared<Tile>();
  a->color = {1, 0.5f, 1, 1};
  auto b = std::make_shared<Tile>();
  map->SetTile({0, 0, 0}, a);
  map->SetTile({1, 0, 0}, b);
  map->SetTile({0, 1, 0}, b);
  map->SetTile({1, 1, 0}, std::make_shared<TileBase>());  // another kind: not drawn
  map->SetColor({0, 0, 0}, {1, 1, 1, 0.5f});
  map->color = {0.5f, 1, 1, 1};

  std::vector<TileVertex> v;
  // Four cells are set but three quads come back, since the plain TileBase at (1, 1) is skipped.
  // Each quad adds four vertices, so quad n starts at v[4 * n].
  ASSERT_EQ(AppendTilemapQuads(*map, TilemapRenderer::SortOrder::TopRight, v), 3);
  ASSERT_EQ(v.size(), 12u);
  // Top-right first: (0,1), then the bottom row right to left: (1,0), (0,0).
  EXPECT_EQ(v[0].position, Vector3(10, 1, 0));
  // The corners run bottom left, bottom right, top right, top left, so v[2] lies opposite v[0]:
  // one cell of 2 x 1 further, from (10, 1) to (12, 2).
  EXPECT_EQ(v[2].position, Vector3(12, 2, 0));
  EXPECT_EQ(v[4].position, Vector3(12, 0, 0));
  EXPECT_EQ(v[8].position, Vector3(10, 0, 0));
  EXPECT_EQ(v[10].position, Vector3(12, 1, 0));
  EXPECT_EQ(v[9].uv, Vector2(1, 0));
  EXPECT_EQ(v[11].uv, Vector2(0, 1));
  // The three colours multiply per channel. Each source dims a different channel to 0.5, so a
  // factor that was left out would show as 1 in its own channel.
  EXPECT_FLOAT_EQ(v[8].color.r, 0.5f);  // tilemap
  EXPECT_FLOAT_EQ(v[8].color.g, 0.5f);  // tile
  EXPECT_FLOAT_EQ(v[8].color.a, 0.5f);  // cell
  // Cell (1, 0) has no colour of its own, so the alpha set on cell (0, 0) must not reach it.
  EXPECT_FLOAT_EQ(v[4].color.a, 1.f);

  // Quads are appended to what the vector already holds, so it is emptied before each new call to
  // keep the indices starting at 0.
  v.clear();
  ASSERT_EQ(AppendTilemapQuads(*map, TilemapRenderer::SortOrder::BottomLeft, v), 3);
  EXPECT_EQ(v[0].position, Vector3(10, 0, 0));
  EXPECT_EQ(v[4].position, Vector3(12, 0, 0));
  EXPECT_EQ(v[8].position, Vector3(10, 1, 0));

  // With a 2 x 1 cell the diamond reaches 1 to each side and 0.5 from its centre up and down, so
  // its tips are (10, 0), (11, 0.5), (10, 1) and (9, 0.5).
  grid->GetComponent<Grid>()->cellLayout = CellLayout::Isometric;
  v.clear();
  AppendTilemapQuads(*map, TilemapRenderer::SortOrder::BottomLeft, v);
  // The diamond of cell (0, 0): bottom tip, right, top, left.
  EXPECT_EQ(v[0].position, Vector3(10, 0, 0));
  EXPECT_EQ(v[1].position, Vector3(11, 0.5f, 0));
  EXPECT_EQ(v[2].position, Vector3(10, 1, 0));
  EXPECT_EQ(v[3].position, Vector3(9, 0.5f, 0));
}

}  // namespace
