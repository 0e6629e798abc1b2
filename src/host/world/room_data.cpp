/*
 * Finds the furniture under a world point by casting a 2D ray of zero direction and reading the
 * data component two levels above each collider hit.
 */
#include "host/world/room_data.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics2d_queries.h"

namespace Game::World {

bool FurnitureData::GetFurnitureIdsByScreenPosition(engine::Vector3 worldPos, float maxDistance, int flag,
                                                    std::vector<int64_t>& ids, std::vector<Hit>& platformObjs) {
  std::vector<engine::RaycastHit2D> hits;
  engine::Physics2DQuery::RaycastAll({worldPos.x, worldPos.y}, {0, 0}, maxDistance, flag != 0 ? flag : -1, hits);
  ids.clear();
  if (hits.empty()) return false;
  // Prefilled with zeros so that ids stays parallel to hits: if only the second of three hits is
  // furniture 7, the result is 0, 7, 0.
  ids.assign(hits.size(), 0);
  for (size_t i = 0; i < hits.size(); ++i) {
    if (!hits[i].collider) continue;
    engine::Transform* t = hits[i].collider->transform();
    // The furniture's data sits two levels up; a hit object without a grandparent is skipped.
    engine::Transform* grand = t->parent() ? t->parent()->parent() : nullptr;
    if (!grand) continue;
    if (auto* data = grand->sceneObject()->GetComponent<FurnitureData>()) {
      // Only furniture hits are added here, after whatever the caller's list already holds.
      platformObjs.push_back({data->m_id, hits[i].collider->sceneObject()});
      ids[i] = data->m_id;
    }
  }
  return true;
}

}  // namespace Game::World
