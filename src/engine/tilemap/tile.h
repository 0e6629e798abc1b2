#pragma once
// Tile assets: what a tilemap's cell holds. `TileBase` is any tile kind; `Tile` is the plain tile with a
// sprite, a colour and flags, the kind the room's cell queries read.
#include <memory>
#include <string>

#include "engine/assets/texture.h"
#include "engine/core/math/color.h"
#include "engine/core/object.h"

namespace engine {

class TileBase {
 public:
  virtual ~TileBase() = default;
  std::string name;
};

class Tile : public TileBase {
 public:
  enum class ColliderType { None = 0, Sprite = 1, Grid = 2 };
  // Flags of a cell's tile (bits).
  enum Flags { None = 0, LockColor = 1, LockTransform = 2, InstantiateRuntimeOnly = 4, KeepObjectOnSwap = 8 };

  std::string spriteKey;  // the sprite's content key, for templates and the packer
  Ref<Sprite> sprite;     // the loaded sprite, when one is set
  Color color{1, 1, 1, 1};
  int flags = LockColor;
  ColliderType colliderType = ColliderType::Sprite;
};

// The plain tile behind a cell's tile, or null for another tile kind (or none).
inline const Tile* AsPlainTile(const TileBase* t) { return dynamic_cast<const Tile*>(t); }

}  // namespace engine
