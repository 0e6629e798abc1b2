#pragma once
// Cells written in a template: a palette of tiles by one-character key and rows of keys, top row first.
//
//   "cells": { "origin": [x, y], "size": [w, h],
//              "palette": { "F": { "sprite": "Assets/Res/Room/floor.png", "color": [1, 1, 1, 1], "flags": 1 } },
//              "rows": ["FFF", "F.F"] }
//
// "." and " " are empty cells. The whole description is checked before any cell is set: a size below
// 1 x 1, more than Tilemap::kMaxCells cells, rows that do not match the size or an unknown key is refused
// with a line naming it.
#include <nlohmann/json.hpp>

#include "engine/tilemap/tilemap.h"

namespace engine {

// Throws std::invalid_argument with the reason; the tilemap is left untouched then.
void SetTilemapCellsFromJson(Tilemap& tilemap, const nlohmann::json& cells);

}  // namespace engine
