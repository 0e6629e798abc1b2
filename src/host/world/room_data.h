#pragma once
// Data the scene puts on furniture, walls and rooms, carried for the scripts, and the furniture hit test.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/vector2_int.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector3_int.h"

namespace Game::World {

enum class FurnitureType { None = 0, NoOperation = 1, Editable = 2, EditableRecyclable = 3 };
enum class FurnitureDir { DownRight = 0, DownLeft = 1, UpRight = 2, UpLeft = 3 };
enum class WallWindowType { Shown = 0, NotShown = 1 };
enum class CanLayout { None = 0, One = 1, Two = 2, Three = 3, Four = 4, Five = 5 };
enum class IsRoomEnterWall { No = 0, Yes = 1 };

class FurnitureData : public engine::Component {
 public:
  int64_t m_id = 0;
  int m_height = 0;
  engine::Vector2Int m_renderSortPos{0, 0};
  engine::Vector2Int m_size{0, 0};
  bool m_isPackSprite = true;

  struct Hit {
    int64_t id;
    engine::SceneObject* object;  // the hit object, for platformObjs[id]
  };
  // The zero-direction 2D ray at worldPos (flag: the layer mask, 0 for all layers): one id per hit, 0 for
  // hits without furniture data on the grandparent (a hit without a grandparent counts as one without).
  // False, with no ids, when nothing is hit.
  static bool GetFurnitureIdsByScreenPosition(engine::Vector3 worldPos, float maxDistance, int flag,
                                              std::vector<int64_t>& ids, std::vector<Hit>& platformObjs);
};

struct InteractionDataAni {
  int _ani = 0;
  float _continueTime = 0;
};
struct InteractionData {
  int _behavior = 0;
  std::vector<InteractionDataAni> _list;
};
class FurnitureInteractiveAni : public engine::Component {
 public:
  std::vector<InteractionData> m_interactionData;
};

struct RoomFurniture {
  std::string _mId, _roomName, _baseId, _baseWallName;
  engine::Ref<engine::SceneObject> _furnitureId;
  engine::Vector3Int _position;
  FurnitureType _type = FurnitureType::None;
  FurnitureDir _direction = FurnitureDir::DownRight;
};
class RoomFurnitureManager : public engine::Component {
 public:
  std::vector<RoomFurniture> list;
};

struct WallDataInfo {
  WallWindowType _windowType = WallWindowType::Shown;
  CanLayout _layoutDoor = CanLayout::None;
  IsRoomEnterWall _isRoomEnterWall = IsRoomEnterWall::No;
  CanLayout _layoutWindow = CanLayout::None;
};
class WallData : public engine::Component {
 public:
  WallDataInfo m_WallDataInfo;
};

class RoomConfig : public engine::Component {
 public:
  std::vector<int> roomIds;
  std::vector<engine::Ref<engine::SceneObject>> sceneObjects;
};

// Markers the scripts look for.
class PreLayoutUI : public engine::Component {};
class RoomLayoutUI : public engine::Component {};

}  // namespace Game::World
