/*
 * Drives a two-layer placement marker. SetData looks up the layers, places the object and hands
 * out materials, sprites, colours and sorting orders; SetColor and SetSort later change parts of
 * that. Update scrolls the stripe offset and writes it to the materials of both layers. A layer
 * that was not found is skipped throughout.
 */
#include "host/world/placeholder_tile.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace Game::World {

namespace {
constexpr const char* kLineColor = "_LineColor";
constexpr const char* kStripeOffset = "_MainTexB_ST";
}  // namespace

// Fills only empty references, so layers assigned beforehand are kept.
void PlaceholderTile::FindLayers() {
  if (!UpLayer)
    if (engine::Transform* t = transform()->Find("up")) UpLayer = t->sceneObject()->GetComponent<engine::SpriteRenderer>();
  if (!CenterLayer)
    if (engine::Transform* t = transform()->Find("center"))
      CenterLayer = t->sceneObject()->GetComponent<engine::SpriteRenderer>();
}

void PlaceholderTile::SetData(engine::Vector3 worldPos, int sort, engine::Material* up_mat, engine::Material* center_mat,
                              engine::Sprite* down_sprite, engine::Color bottomColor, engine::Color upColor,
                              engine::Color edgeColor, bool isWall) {
  m_isWallHolder = isWall;
  offset = {0, 0};
  FindLayers();
  SetPos(worldPos);
  if (UpLayer) {
    UpLayer->SetSharedMaterial(up_mat);
    UpLayer->SetSprite(down_sprite);
  }
  if (CenterLayer) {
    CenterLayer->SetSharedMaterial(center_mat);
    if (center_mat) center_mat->SetColor(kLineColor, edgeColor);
    CenterLayer->SetSprite(down_sprite);
    CenterLayer->color = bottomColor;
    CenterLayer->sortingOrder = sort;
  }
  // SetColor takes the edge colour second and the upper colour third, the reverse of SetData's own
  // order.
  SetColor(bottomColor, edgeColor, upColor);
  if (UpLayer) {
    if (engine::Material* m = UpLayer->sharedMaterial()) m->SetColor(kLineColor, edgeColor);
    // The same gap of 100 is used in SetSort; change both together.
    UpLayer->sortingOrder = sort + 100;
  }
}

void PlaceholderTile::SetPos(engine::Vector3 worldPos) { transform()->SetPosition(worldPos); }

void PlaceholderTile::SetColor(engine::Color bottomColor, engine::Color edgeColor, engine::Color upColor) {
  if (UpLayer) UpLayer->color = upColor;
  if (CenterLayer) {
    if (engine::Material* m = CenterLayer->sharedMaterial()) m->SetColor(kLineColor, edgeColor);
    CenterLayer->color = bottomColor;
  }
}

// The first colour is the edge line, not the fill; white stands in for a missing layer or
// material.
std::pair<engine::Color, engine::Color> PlaceholderTile::GetColor() const {
  engine::Color center{1, 1, 1, 1}, up{1, 1, 1, 1};
  if (CenterLayer)
    if (engine::Material* m = CenterLayer->sharedMaterial()) center = m->GetColor(kLineColor);
  if (UpLayer) up = UpLayer->color;
  return {center, up};
}

void PlaceholderTile::SetSort(int sort) {
  if (CenterLayer) CenterLayer->sortingOrder = sort;
  if (UpLayer) UpLayer->sortingOrder = sort + 100;
}

void PlaceholderTile::RecoverTileScale() { transform()->SetLocalScale({1, 1, 1}); }
void PlaceholderTile::RotateTileScale() { transform()->SetLocalScale({-1, 1, 1}); }

void PlaceholderTile::Update() {
  offset = offset + offsetValue;
  // Wall markers scroll vertically only.
  if (m_isWallHolder) offset.x = 0;
  for (engine::SpriteRenderer* r : {UpLayer.get(), CenterLayer.get()})
    if (r)
      if (engine::Material* m = r->sharedMaterial()) m->SetVector(kStripeOffset, {1, 1, offset.x, offset.y});
  // Both axes restart together: at 0.005 per update that is after about 200 updates.
  if (offset.x >= 1 || offset.y >= 1) offset = {0, 0};
}

}  // namespace Game::World
