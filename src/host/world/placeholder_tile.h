#pragma once
// PlaceholderTile, the placement marker: where a piece of furniture or a wall item would go. Two sprite
// layers (children "up" and "center"): the lower one carries the fill colour and the edge line
// ("_LineColor" of its material), the upper one stripes that scroll every frame (the offset of the
// material texture "_MainTexB", kept as the vector "_MainTexB_ST" = (1, 1, offset x, offset y)).
#include "engine/assets/material.h"
#include "engine/core/component.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector2.h"
#include "engine/render/sprite_renderer.h"

namespace Game::World {

class PlaceholderTile : public engine::Behaviour {
 public:
  engine::Ref<engine::SpriteRenderer> UpLayer;
  engine::Ref<engine::SpriteRenderer> CenterLayer;
  float m_scrollSpeed = 0.005f;
  engine::Vector2 offset{0, 0};
  engine::Vector2 offsetValue{0.005f, 0.005f};
  bool m_isWallHolder = false;

  void SetData(engine::Vector3 worldPos, int sort, engine::Material* up_mat, engine::Material* center_mat,
               engine::Sprite* down_sprite, engine::Color bottomColor, engine::Color upColor, engine::Color edgeColor,
               bool isWall);
  void SetPos(engine::Vector3 worldPos);
  void SetColor(engine::Color bottomColor, engine::Color edgeColor, engine::Color upColor);
  // (center edge colour, up colour), for GetColor's table.
  std::pair<engine::Color, engine::Color> GetColor() const;
  void SetSort(int sort);
  void RecoverTileScale();
  void RotateTileScale();
  void StripeMove() {}

  void Awake() override { offsetValue = engine::Vector2{1, 1} * m_scrollSpeed; }
  void Update() override;

 private:
  void FindLayers();
};

}  // namespace Game::World
