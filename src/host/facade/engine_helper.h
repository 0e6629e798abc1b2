#pragma once
// EngineHelper: the scripts' one-step helpers for the scene and for space (hierarchy and components,
// layers, geometry and value helpers, cameras and screen, touches, 2D colliders, path-finding, tiles).
// Stateless: every operation works on its arguments and the engine's singletons.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/bounds.h"
#include "engine/core/math/color.h"
#include "engine/core/math/matrix4x4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector3_int.h"
#include "engine/core/math/vector4.h"
#include "engine/core/object.h"
#include "engine/nav/ai_path.h"
#include "engine/nav/seeker.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/render/camera.h"
#include "engine/tilemap/tilemap.h"
#include "host/world/tilemap_manager.h"

namespace engine {
class SceneObject;
class Transform;
class Component;
}  // namespace engine

namespace Common::Utils {

class EngineHelper {
 public:
  // Hierarchy and components.
  static engine::Transform* FindTheChild(engine::SceneObject* goParent, const std::string& childName, bool recursively);
  static engine::Transform* GetFirstChild(engine::SceneObject* obj);
  static int SetSiblingIndex(engine::Transform* t, int index);
  static void AddChildToParent(engine::Transform* parentTrs, engine::Transform* childTrs, bool worldPositionStays);
  static engine::Component* GetTheChildComponent(engine::SceneObject* goParent, const std::string& childName,
                                                 const std::string& type);
  static engine::Component* GetObjComponent(engine::SceneObject* go, const std::string& type);
  static engine::Component* AddTheChildComponent(engine::SceneObject* goParent, const std::string& childName,
                                                 const std::string& type);
  // Throws std::invalid_argument for a name that resolves to no component class.
  static engine::Component* AddComponent(const std::string& classType, engine::SceneObject* obj);
  static void RemoveComponent(const std::string& classType, engine::SceneObject* obj);
  static void DestroySceneObject(engine::SceneObject* go);
  static engine::SceneObject* CreateInstantiateObjSync(engine::SceneObject* obj, engine::Transform* parent);
  static void CreateInstantiateObj(engine::SceneObject* obj, const std::optional<std::string>& cmd,
                                   engine::Transform* parent);
  static engine::Transform* FindScreenTransformLatelyWithTag(const std::optional<std::string>& tag);
  static engine::SceneObject* FindScreenTransformLately(const std::vector<engine::SceneObject*>& gos);

  // Layers.
  static void SetObjectLayerRecursively(engine::SceneObject* obj, int layer);
  static void ChangeLayer(engine::SceneObject* go, const std::string& targetLayer);

  // Geometry and values.
  static engine::Vector3 MoveTowards(engine::Vector3 cur, engine::Vector3 dest, float distance);
  static float GetLength(engine::Vector3 start, engine::Vector3 end) { return engine::Vector3::Distance(start, end); }
  static float CalculateDistanceY(engine::SceneObject* go1, engine::SceneObject* go2);
  static float GetAngle(engine::Vector2 from, engine::Vector2 to);
  static engine::Vector3 PointRotate(engine::Vector3 point, engine::Vector3 pivot, float angle);
  static engine::Vector3 Cross(engine::Vector3 a, engine::Vector3 b);
  static engine::Vector3 CrossInt(engine::Vector3Int a, engine::Vector3Int b);
  static void SetLocalRotation(engine::Transform* t, float x, float y, float z);
  static void RotateTowards(engine::Transform* t, engine::Vector3 dest);
  static void RotateTowardsLocal(engine::Transform* t, engine::Vector3 dest);
  static engine::Quaternion QuaternionEuler(float x, float y, float z) { return engine::Quaternion::Euler(x, y, z); }
  static engine::Matrix4x4 Matrix4x4TRS(engine::Vector3 t, engine::Quaternion r, engine::Vector3 s);
  static engine::Matrix4x4 Matrix4x4Rotate(engine::Quaternion r);
  static float MathfPow(float f, float p);
  static engine::Vector3Int Vector3IntRoundToInt(engine::Vector3 v);
  static float Vector3IntDistance(engine::Vector3Int a, engine::Vector3Int b);
  static engine::Color ColorLerp(engine::Color a, engine::Color b, float t);
  // "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name; what the parser rejects is opaque white.
  static engine::Color GetColor(const std::string& color);

  // Cameras, screen and coordinates.
  static engine::Camera* MainCamera();  // the camera on the object tagged "MainCamera"
  static bool GetPositionbyViewportPosition(engine::Camera* cam, engine::Vector3 viewportPosition, float maxDistance,
                                            engine::Vector3& mapPosition);
  static bool GetPositionbyScreenPointPosition(engine::Camera* cam, engine::Vector2 screenPoint, float maxDistance,
                                               engine::Vector3& mapPosition);
  struct Corners {
    float maxX, maxY, minX, minY;
  };
  static Corners GetCameraCornersWorldPos();
  // The first touch's screen position, when a touch is down.
  static std::optional<engine::Vector2> GetMouseScreenPosition();
  static bool GetFingerMoveScreen();
  // Whether the first touch is over a UI object on the layer "UI"; throws std::runtime_error without a
  // touch (or without an event system).
  static bool IsPointerOverUIObject();
  // Whether the first touch acts on the game world rather than on the UI.
  static bool GetFingerEnterScreen();

  // 2D colliders and path-finding.
  static std::vector<engine::Vector2> OptimizePolygon2DCollider(engine::PolygonCollider2D& pc);
  static std::vector<engine::Vector2> KeepLargestPath(engine::PolygonCollider2D& pc);
  static void AddTrigger(engine::SceneObject* go);
  static void CloseTrigger(engine::SceneObject* go);
  static void RefreshAStarMapAll(int width, int depth);
  static void RefreshAStarMap(const engine::Bounds& bounds);
  static bool GetIsScaning();
  static engine::Seeker* AddAStartComp(engine::SceneObject* go, engine::AIPath*& agent);

  // Tiles: the cells of a tilemap numbered x + y x its bounds' width, then the bounds.
  static std::vector<Game::World::TileCell> GetGetTilesBlock(const engine::Tilemap& tilemap, engine::BoundsInt& bounds);
};

}  // namespace Common::Utils
