/*
 * Fills a tilemap from a JSON description in two passes. The first checks the origin, size,
 * palette and rows and throws on the first problem; the second clears the tilemap and sets the
 * tiles. The checks cover the limits that SetTile enforces, so the second pass does not run into
 * its refusals halfway through.
 */
#include "engine/core/json_number.h"
#include "engine/tilemap/tilemap_cells.h"

#include <map>
#include <stdexcept>
#include <string>

namespace engine {

namespace {

int IntAt(const nlohmann::json& a, size_t i, const char* what) {
  if (!a.is_array() || a.size() < 2 || !a[i].is_number_integer())
    throw std::invalid_argument(std::string("cells: \"") + what + "\" must be two whole numbers");
  // Compared as a long long before narrowing, so 3000000000 is refused instead of wrapping into
  // the int range.
  const long long v = a[i].get<long long>();
  if (v < -Tilemap::kCoordLimit || v > Tilemap::kCoordLimit)
    throw std::invalid_argument(std::string("cells: \"") + what + "\" is out of range");
  return static_cast<int>(v);
}

std::shared_ptr<TileBase> TileFromJson(const std::string& key, const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument("cells: palette entry \"" + key + "\" must be an object");
  auto tile = std::make_shared<Tile>();
  // An entry without a name is called by its palette key.
  tile->name = j.value("name", key);
  if (j.contains("sprite")) {
    if (!j["sprite"].is_string()) throw std::invalid_argument("cells: palette entry \"" + key + "\": \"sprite\" must be a text");
    tile->spriteKey = j["sprite"].get<std::string>();
  }
  if (j.contains("color")) {
    const auto& c = j["color"];
    if (!c.is_array() || c.size() < 3 || c.size() > 4)
      throw std::invalid_argument("cells: palette entry \"" + key + "\": \"color\" must be [r, g, b] or [r, g, b, a]");
    for (const auto& v : c)
      if (!v.is_number()) throw std::invalid_argument("cells: palette entry \"" + key + "\": \"color\" must be numbers");
    // Three numbers mean an opaque colour, with alpha 1.
    tile->color = {engine::JsonNumberOrThrow<float>(c[0]), engine::JsonNumberOrThrow<float>(c[1]), engine::JsonNumberOrThrow<float>(c[2]), c.size() == 4 ? engine::JsonNumberOrThrow<float>(c[3]) : 1.f};
  }
  if (j.contains("flags")) {
    if (!j["flags"].is_number_integer()) throw std::invalid_argument("cells: palette entry \"" + key + "\": \"flags\" must be a whole number");
    tile->flags = engine::JsonNumberOrThrow<int>(j["flags"]);
  }
  return tile;
}

}  // namespace

void SetTilemapCellsFromJson(Tilemap& tilemap, const nlohmann::json& cells) {
  if (!cells.is_object()) throw std::invalid_argument("cells: must be an object with \"size\", \"palette\" and \"rows\"");
  // A missing origin puts the lower-left cell at (0, 0).
  const nlohmann::json origin = cells.value("origin", nlohmann::json::array({0, 0}));
  const int ox = IntAt(origin, 0, "origin"), oy = IntAt(origin, 1, "origin");
  if (!cells.contains("size")) throw std::invalid_argument("cells: \"size\" is missing");
  const auto& size = cells["size"];
  const int w = IntAt(size, 0, "size"), h = IntAt(size, 1, "size");
  if (w < 1 || h < 1)
    throw std::invalid_argument("cells: size " + std::to_string(w) + " x " + std::to_string(h) +
                                " is empty; a tilemap's cells are at least 1 x 1");
  // Each side may be as large as 1048575, and the product of two such sides overflows an int,
  // hence the wider type.
  if (static_cast<long long>(w) * h > Tilemap::kMaxCells)
    throw std::invalid_argument("cells: size " + std::to_string(w) + " x " + std::to_string(h) + " is more than the " +
                                std::to_string(Tilemap::kMaxCells) + " cells a tilemap spans");
  // Tests the last cell, not the exclusive end: an origin of 1048575 with a width of 1 still fits.
  // The lower end needs no test because IntAt has already bounded the origin.
  if (static_cast<long long>(ox) + w - 1 > Tilemap::kCoordLimit || static_cast<long long>(oy) + h - 1 > Tilemap::kCoordLimit)
    throw std::invalid_argument("cells: origin plus size reaches beyond the cells a tilemap reaches");
  std::map<char, std::shared_ptr<TileBase>> palette;
  if (cells.contains("palette")) {
    if (!cells["palette"].is_object()) throw std::invalid_argument("cells: \"palette\" must be an object");
    for (auto it = cells["palette"].begin(); it != cells["palette"].end(); ++it) {
      // Length is counted in bytes, so a key outside ASCII, which takes several bytes in UTF-8, is
      // refused. This lets a row's byte index serve as its column.
      if (it.key().size() != 1 || it.key() == "." || it.key() == " ")
        throw std::invalid_argument("cells: palette key \"" + it.key() + "\" must be one character other than '.' and ' '");
      // One tile object per key, shared by the cells that use it, so GetUsedTilesCount counts the
      // keys in use and not the cells.
      palette[it.key()[0]] = TileFromJson(it.key(), it.value());
    }
  }
  if (!cells.contains("rows") || !cells["rows"].is_array())
    throw std::invalid_argument("cells: \"rows\" must be a list of texts");
  const auto& rows = cells["rows"];
  if (rows.size() != static_cast<size_t>(h))
    throw std::invalid_argument("cells: " + std::to_string(rows.size()) + " rows for a height of " + std::to_string(h));
  for (size_t r = 0; r < rows.size(); ++r) {
    if (!rows[r].is_string()) throw std::invalid_argument("cells: row " + std::to_string(r) + " must be a text");
    const std::string& row = rows[r].get_ref<const std::string&>();
    if (row.size() != static_cast<size_t>(w))
      throw std::invalid_argument("cells: row " + std::to_string(r) + " has " + std::to_string(row.size()) +
                                  " cells for a width of " + std::to_string(w));
    // Guarantees that the lookup in the second pass finds an entry. For an unknown key, the
    // palette's operator[] would insert a null tile, and SetTile would take that as emptying the
    // cell.
    for (char k : row)
      if (k != '.' && k != ' ' && !palette.count(k))
        throw std::invalid_argument(std::string("cells: row ") + std::to_string(r) + " uses key '" + k +
                                    "', which the palette does not hold");
  }
  // Nothing above changes the tilemap, which is what keeps it untouched when a check throws.
  tilemap.ClearAllTiles();
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r].get_ref<const std::string&>();
    // Rows are listed from the top while y grows upwards: with origin y 5 and height 3, row 0 goes
    // to y 7 and row 2 to y 5.
    const int y = oy + h - 1 - static_cast<int>(r);
    for (int x = 0; x < w; ++x)
      if (row[x] != '.' && row[x] != ' ') tilemap.SetTile({ox + x, y, 0}, palette[row[x]]);
  }
}

}  // namespace engine
