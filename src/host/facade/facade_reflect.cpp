// The scene-and-space facade for scripts: Common.Utils.EngineHelper.
#include <optional>

#include "engine/core/math/vector4.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/lua/bind.h"
#include "engine/tilemap/bounds_int_value.h"
#include "engine/render/sprite_renderer.h"
#include "host/facade/engine_helper.h"
#include "host/world/lua_table_arg.h"

namespace Common::Utils {
// The path agent AddAStartComp hands back through its out argument.
struct AgentOut {
  engine::AIPath* agent = nullptr;
};
}  // namespace Common::Utils

namespace engine::lua {
// Lets the binding layer treat AgentOut as an argument that carries nothing in and an agent out.
template <>
struct Value<Common::Utils::AgentOut> {
  // The script may leave the argument out or pass nil; any other value is not accepted.
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i); }
  // Nothing is read from the stack: the call starts with a null agent, which AddAStartComp then
  // fills in.
  static Common::Utils::AgentOut Get(lua_State*, int, ArgError&) { return {}; }
  static void Push(lua_State* L, const Common::Utils::AgentOut& a) { Value<engine::AIPath*>::Push(L, a.agent); }
};
}  // namespace engine::lua

namespace Common::Utils {
namespace {

using engine::lua::Value;
using Game::World::LuaTableArg;

// The value is pushed before the table is addressed, so t.index must be an absolute stack index; a
// relative one would be off by one. lua_setfield pops the value, leaving the stack level.
void SetNumber(LuaTableArg t, const char* key, float v) {
  lua_pushnumber(t.L, v);
  lua_setfield(t.L, t.index, key);
}

// Fills the script's table instead of returning a value. With no touch down, x and y keep whatever
// they held, so a script cannot tell an old position from a new one by the table alone.
void GetMouseScreenPosition(LuaTableArg pos) {
  if (auto p = EngineHelper::GetMouseScreenPosition()) {
    SetNumber(pos, "x", p->x);
    SetNumber(pos, "y", p->y);
  }
}
void GetCameraCornersWorldPos(LuaTableArg pos, LuaTableArg corners) {
  // The touch position is written first, so pos may already be updated when a missing main camera
  // makes the next call throw.
  GetMouseScreenPosition(pos);
  const auto c = EngineHelper::GetCameraCornersWorldPos();
  SetNumber(corners, "maxX", c.maxX);
  SetNumber(corners, "maxY", c.maxY);
  SetNumber(corners, "minX", c.minX);
  SetNumber(corners, "minY", c.minY);
}

// Appends one record per occupied cell from key 1, then the bounds under the key after the last:
// three tiles fill 1 to 3 and the bounds sit at 4, while an empty tilemap puts them at 1. Scripts
// must treat that last entry differently. The table is not cleared first, so a reused one keeps
// older entries past that key.
void GetGetTilesBlock(engine::Tilemap* tilemap, LuaTableArg table) {
  if (!tilemap) throw std::invalid_argument("GetGetTilesBlock: tilemap is nil");
  engine::BoundsInt bounds;
  const auto cells = EngineHelper::GetGetTilesBlock(*tilemap, bounds);
  lua_State* L = table.L;
  lua_Integer key = 1;
  for (const auto& c : cells) {
    // Room for the four named fields is reserved up front, which avoids rehashing while they are
    // set.
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, c.x);
    // Index -2 is the record, because the value just pushed lies on top of it.
    lua_setfield(L, -2, "x");
    lua_pushinteger(L, c.y);
    lua_setfield(L, -2, "y");
    lua_pushinteger(L, c.idx);
    lua_setfield(L, -2, "idx");
    Value<std::shared_ptr<engine::TileBase>>::Push(L, c.tile);
    lua_setfield(L, -2, "tile");
    // Stores the record and pops it, so the stack does not grow with the number of tiles. As in
    // SetNumber, table.index must be absolute because the record is on top.
    lua_rawseti(L, table.index, key++);
  }
  Value<engine::BoundsInt>::Push(L, bounds);
  lua_rawseti(L, table.index, key);
}

// Turns the script's pointer into the reference the helpers require. A nil collider becomes an
// exception naming the operation, instead of a null dereference.
engine::PolygonCollider2D& NeedCollider(engine::PolygonCollider2D* pc, const char* op) {
  if (!pc) throw std::invalid_argument(std::string(op) + ": pc is nil");
  return *pc;
}
std::vector<engine::Vector2> Optimize(engine::PolygonCollider2D* pc) {
  return EngineHelper::OptimizePolygon2DCollider(NeedCollider(pc, "OptimizePolygon2DCollider"));
}
// Scripts get an empty list when the collider had fewer than two paths, which means nothing was
// changed, not that the collider is empty.
std::vector<engine::Vector2> KeepLargest(engine::PolygonCollider2D* pc) {
  return EngineHelper::KeepLargestPath(NeedCollider(pc, "KeepLargestPath"));
}
// Sprites carry no physics shapes yet: the collider keeps its paths, which are then simplified.
engine::PolygonCollider2D* AddPolygonCollider2D(engine::SceneObject* obj, LuaTableArg pathTable) {
  if (!obj) throw std::invalid_argument("AddPolygonCollider2D: obj is nil");
  auto* pc = obj->GetComponent<engine::PolygonCollider2D>();
  // No component is created here: the object must already have both a polygon collider and a
  // sprite renderer, otherwise the script gets nil.
  if (!pc || !obj->GetComponent<engine::SpriteRenderer>()) return nullptr;
  const auto kept = EngineHelper::OptimizePolygon2DCollider(*pc);
  // "data" is set only when some path had at least 4 points, and it holds just the last simplified
  // path. Otherwise the field keeps its earlier value.
  if (!kept.empty()) {
    Value<std::vector<engine::Vector2>>::Push(pathTable.L, kept);
    lua_setfield(pathTable.L, pathTable.index, "data");
  }
  return pc;
}

// Passes the struct's pointer as the out argument, so the agent reaches the script through
// Value<AgentOut>::Push.
engine::Seeker* AddAStartComp(engine::SceneObject* go, AgentOut& out) { return EngineHelper::AddAStartComp(go, out.agent); }
// This and the small functions below give scripts constructors and constants for value types. Each
// call returns a new value, so changing one does not affect later calls.
engine::Vector3Int NewVector3Int(int x, int y, int z) { return {x, y, z}; }
engine::Vector3Int Vector3IntZero() { return {0, 0, 0}; }
engine::Vector4 Vector4Zero() { return {0, 0, 0, 0}; }
engine::Color NewColor(float r, float g, float b, float a) { return {r, g, b, a}; }
engine::Color ColorWhite() { return {1, 1, 1, 1}; }
engine::Color ColorBlack() { return {0, 0, 0, 1}; }
engine::Color ColorRed() { return {1, 0, 0, 1}; }
int ScreenWidth() { return engine::Screen::width(); }
int ScreenHeight() { return engine::Screen::height(); }
engine::Rect ScreenSafeArea() { return engine::Screen::safeArea(); }
// Reports the engine's frameTime under the name scripts use.
float TimeDeltatime() { return engine::Time::frameTime(); }
engine::Component* GetTheChildComponent(engine::SceneObject* go, std::string name, std::string type) {
  return EngineHelper::GetTheChildComponent(go, name, type);
}
engine::Component* AddTheChildComponent(engine::SceneObject* go, std::string name, std::string type) {
  return EngineHelper::AddTheChildComponent(go, name, type);
}
// A missing or nil third argument means a search without descending.
engine::Transform* FindTheChild(engine::SceneObject* go, std::string name, std::optional<bool> recursively) {
  return EngineHelper::FindTheChild(go, name, recursively.value_or(false));
}
void CreateInstantiateObj(engine::SceneObject* obj, std::optional<std::string> cmd, engine::Transform* parent) {
  EngineHelper::CreateInstantiateObj(obj, cmd, parent);
}
engine::Transform* FindLatelyWithTag(std::optional<std::string> tag) { return EngineHelper::FindScreenTransformLatelyWithTag(tag); }
// Like ByScreen, forwards the helper's output unchanged: on a miss the script gets false and a
// zero vector.
bool ByViewport(engine::Camera* cam, engine::Vector3 v, float d, engine::Vector3& out) {
  return EngineHelper::GetPositionbyViewportPosition(cam, v, d, out);
}
bool ByScreen(engine::Camera* cam, engine::Vector2 p, float d, engine::Vector3& out) {
  return EngineHelper::GetPositionbyScreenPointPosition(cam, p, d, out);
}

}  // namespace

// Binds the script-visible names to functions. An unqualified function here is a wrapper from the
// unnamed namespace above, which adapts tables, optional values or null checks; one qualified with
// EngineHelper is bound directly. The strings are what scripts call, and some differ from the C++
// name, as with ByViewport, so a C++ rename must leave them alone.
HEARTH_REGISTER {
  engine::lua::ClassBuilder<EngineHelper>("Common.Utils.EngineHelper")
      .staticMethod<&FindTheChild>("FindTheChild")
      .staticMethod<&EngineHelper::GetFirstChild>("GetFirstChild")
      .staticMethod<&EngineHelper::SetSiblingIndex>("SetSiblingIndex")
      .staticMethod<&EngineHelper::AddChildToParent>("AddChildToParent")
      .staticMethod<&GetTheChildComponent>("GetTheChildComponent")
      .staticMethod<&EngineHelper::GetObjComponent>("GetObjComponent")
      .staticMethod<&AddTheChildComponent>("AddTheChildComponent")
      .staticMethod<&EngineHelper::AddComponent>("AddComponent")
      .staticMethod<&EngineHelper::RemoveComponent>("RemoveComponent")
      .staticMethod<&EngineHelper::DestroySceneObject>("DestroySceneObject")
      .staticMethod<&EngineHelper::CreateInstantiateObjSync>("CreateInstantiateObjSync")
      .staticMethod<&CreateInstantiateObj>("CreateInstantiateObj")
      .staticMethod<&FindLatelyWithTag>("FindScreenTransformLatelyWithTag")
      .staticMethod<&EngineHelper::FindScreenTransformLately>("FindScreenTransformLately")
      .staticMethod<&EngineHelper::SetObjectLayerRecursively>("SetObjectLayerRecursively")
      .staticMethod<&EngineHelper::ChangeLayer>("ChangeLayer")
      .staticMethod<&EngineHelper::MoveTowards>("MoveTowards")
      .staticMethod<&EngineHelper::GetLength>("GetLength")
      .staticMethod<&EngineHelper::CalculateDistanceY>("CalculateDistanceY")
      .staticMethod<&EngineHelper::GetAngle>("GetAngle")
      .staticMethod<&EngineHelper::PointRotate>("PointRotate")
      .staticMethod<&EngineHelper::Cross>("Cross")
      .staticMethod<&EngineHelper::CrossInt>("CrossInt")
      .staticMethod<&EngineHelper::SetLocalRotation>("SetLocalRotation")
      .staticMethod<&EngineHelper::RotateTowards>("RotateTowards")
      .staticMethod<&EngineHelper::RotateTowardsLocal>("RotateTowardsLocal")
      .staticMethod<&EngineHelper::QuaternionEuler>("QuaternionEuler")
      .staticMethod<&EngineHelper::Matrix4x4TRS>("Matrix4x4TRS")
      .staticMethod<&EngineHelper::Matrix4x4Rotate>("Matrix4x4Rotate")
      .staticMethod<&EngineHelper::MathfPow>("MathfPow")
      .staticMethod<&NewVector3Int>("NewVector3Int")
      .staticMethod<&Vector3IntZero>("Vector3IntZero")
      .staticMethod<&EngineHelper::Vector3IntRoundToInt>("Vector3IntRoundToInt")
      .staticMethod<&EngineHelper::Vector3IntDistance>("Vector3IntDistance")
      .staticMethod<&Vector4Zero>("Vector4Zero")
      .staticMethod<&NewColor>("NewColor")
      .staticMethod<&ColorWhite>("ColorWhite")
      .staticMethod<&ColorBlack>("ColorBlack")
      .staticMethod<&ColorRed>("ColorRed")
      .staticMethod<&EngineHelper::ColorLerp>("ColorLerp")
      .staticMethod<&EngineHelper::GetColor>("GetColor")
      .staticMethod<&ByViewport>("GetPositionbyViewportPosition")
      .staticMethod<&ByScreen>("GetPositionbyScreenPointPosition")
      .staticMethod<&GetCameraCornersWorldPos>("GetCameraCornersWorldPos")
      .staticMethod<&ScreenWidth>("ScreenWidth")
      .staticMethod<&ScreenHeight>("ScreenHeight")
      .staticMethod<&ScreenSafeArea>("ScreenSafeArea")
      .staticMethod<&TimeDeltatime>("TimeDeltatime")
      .staticMethod<&GetMouseScreenPosition>("GetMouseScreenPosition")
      .staticMethod<&EngineHelper::GetFingerMoveScreen>("GetFingerMoveScreen")
      .staticMethod<&EngineHelper::IsPointerOverUIObject>("IsPointerOverUIObject")
      .staticMethod<&EngineHelper::GetFingerEnterScreen>("GetFingerEnterScreen")
      .staticMethod<&Optimize>("OptimizePolygon2DCollider")
      .staticMethod<&KeepLargest>("KeepLargestPath")
      .staticMethod<&AddPolygonCollider2D>("AddPolygonCollider2D")
      .staticMethod<&EngineHelper::AddTrigger>("AddTrigger")
      .staticMethod<&EngineHelper::CloseTrigger>("CloseTrigger")
      .staticMethod<&EngineHelper::RefreshAStarMapAll>("RefreshAStarMapAll")
      .staticMethod<&EngineHelper::RefreshAStarMap>("RefreshAStarMap")
      .staticMethod<&EngineHelper::GetIsScaning>("GetIsScaning")
      .staticMethod<&AddAStartComp>("AddAStartComp")
      .staticMethod<&GetGetTilesBlock>("GetGetTilesBlock");
}

}  // namespace Common::Utils
