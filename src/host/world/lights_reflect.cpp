// Room lights and seasons for scripts: Game.GlobalLightManager, Game.PonitLightManger, Game.GlobalLight2D,
// Game.SeasonalSkeletonAnimation, Game.SeasonalSpriteRenderer, Game.RoomUnLockColorChange.
#include "engine/lua/bind.h"
#include "host/world/global_light_manager.h"
#include "host/world/seasonal.h"

namespace Game {
// A table the host writes into: where it stands on the stack during the call.
struct LuaTableArg {
  lua_State* L;
  int index;
};
}  // namespace Game

namespace engine::lua {
template <>
struct Value<Game::LuaTableArg> {
  // Accepts real tables only; a userdata that merely behaves like a table is refused.
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static Game::LuaTableArg Get(lua_State* L, int i, ArgError& e) {
    if (lua_type(L, i) != LUA_TTABLE) e.Fail("table");
    // An absolute index keeps pointing at the table while the callee pushes values.
    return {L, lua_absindex(L, i)};
  }
};
}  // namespace engine::lua

namespace Game {
namespace {

void InitLuaData(GlobalLightManager& m, LuaTableArg tab) { m.InitLuaData(tab.L, tab.index); }
GlobalLightManager* Current() { return GlobalLightManager::glm.get(); }
// Scripts can only read this. It falls back to 0 when the ease settles, and also reads 0 before
// the first SetLight.
float Lerp(GlobalLightManager& m) { return m.lerp; }
engine::Color IndoorTarget(GlobalLightManager& m) { return m.indoorC; }
engine::Color OutdoorTarget(GlobalLightManager& m) { return m.outdoorC; }
// Easing does nothing until both the indoor and the outdoor light are set.
void SetIndoorLight(GlobalLightManager& m, GlobalLight2D* l) { m._室内光源 = engine::Ref<GlobalLight2D>(l); }
void SetOutdoorLight(GlobalLightManager& m, GlobalLight2D* l) { m._室外光源 = engine::Ref<GlobalLight2D>(l); }
// Adds a season from a script: name, active, lerp and a list of {time, indoor, outdoor, lamps}.
void AddSeason(GlobalLightManager& m, const std::string& name, bool active, float lerp, LuaTableArg points) {
  // The fields follow the order of Season, so the empty braces stand for the time points, filled
  // in below.
  Season s{name, active, {}, lerp};
  lua_State* L = points.L;
  // The raw length ignores metamethods and is only dependable for a list without holes.
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, points.index));
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, points.index, i);
    // An entry that is not a table still adds a point with the defaults: time 8, white light,
    // lamps off.
    ClockLight c;
    if (lua_type(L, -1) == LUA_TTABLE) {
      lua_getfield(L, -1, "time");
      // A missing or non-numeric time becomes 0, not the default 8, because lua_tointeger returns
      // 0 when it cannot convert.
      c._时间 = static_cast<int>(lua_tointeger(L, -1));
      lua_pop(L, 1);
      lua_getfield(L, -1, "lamps");
      // Lua truth applies: only nil and false turn the lamps off, so a value of 0 turns them on.
      c._路灯 = lua_toboolean(L, -1);
      lua_pop(L, 1);
      for (auto [key, out] : {std::pair{"indoor", &c._室内}, std::pair{"outdoor", &c._室外}}) {
        lua_getfield(L, -1, key);
        engine::lua::ArgError e;
        // Testing with Is first means that a missing or unsuitable colour leaves the default white
        // and raises no error.
        if (engine::lua::Value<engine::Color>::Is(L, -1)) *out = engine::lua::Value<engine::Color>::Get(L, -1, e);
        // Each field is popped before the next is read, so the point's table is back at -1 for the
        // following lookup.
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
    s._时间点灯光颜色.push_back(std::move(c));
  }
  // Goes to the end of the list, so a season added behind an inactive one does not reach the
  // lighting table. Growing the list can also move its elements, which ends the validity of a
  // LightingTable result taken earlier.
  m._季节.push_back(std::move(s));
}
engine::Color LightColor(GlobalLight2D& l) { return l.color; }
// Writes the current colour, not the target: a running ease continues from here, and an idle one
// leaves it alone.
void SetLightColor(GlobalLight2D& l, engine::Color c) { l.color = c; }
float LightIntensity(GlobalLight2D& l) { return l.intensity; }
// Easing changes colours only, so an intensity set here stays until the next write.
void SetLightIntensity(GlobalLight2D& l, float v) { l.intensity = v; }
bool SwitchV(PonitLightManger& p) { return p.switchV(); }
// Goes through the setter because the group's object must be switched along with the flag. While
// the flag is off, Ease passes the group over.
void SetSwitchV(PonitLightManger& p, bool v) { p.set_switchV(v); }
float Alpha(PonitLightManger& p) { return p.alpha(); }
// Reaches the sprites at once, but a running ease moves the value on toward its own target in the
// next frame.
void SetAlpha(PonitLightManger& p, float v) { p.set_alpha(v); }
// Static, so one season value serves the whole class and scripts need no instance to read it.
int SkeletonSeason() { return SeasonalSkeletonAnimation::season; }
int SpriteSeason() { return SeasonalSpriteRenderer::season; }
std::vector<std::string> SeasonAnimations(SeasonalSkeletonAnimation& s) { return {s.seasonAnimations.begin(), s.seasonAnimations.end()}; }
std::vector<std::string> EventAnimations(SeasonalSkeletonAnimation& s) { return s.eventAnimation; }
void PlaySeasonal(SeasonalSkeletonAnimation& s, const std::string& name, bool lp) { s.SetAnimation(name, lp); }
void SetPath(SeasonalSpriteRenderer& s, int season, std::string key) {
  // Checked before the cast below, where season 0 would become a huge unsigned index. Seasons 1 to
  // 4 map to slots 0 to 3, so season 3 fills slot 2.
  if (season < 1 || season > 4) throw std::out_of_range("season " + std::to_string(season) + " is not 1 to 4");
  s.paths[static_cast<size_t>(season - 1)] = std::move(key);
}
engine::Color LockColor(RoomUnLockColorChange& r) { return r._LockColor; }
void SetLockColor(RoomUnLockColorChange& r, engine::Color c) { r._LockColor = c; }
float LockSpeed(RoomUnLockColorChange& r) { return r._LockSpeed; }
void SetLockSpeed(RoomUnLockColorChange& r, float v) { r._LockSpeed = v; }

}  // namespace

// The strings are the names scripts use, so their spelling has to stay as it is, RmovePointLight
// included. A property given one function has a getter and no setter.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<GlobalLight2D>("Game.GlobalLight2D")
      .base<engine::Component>()
      .property<&LightColor, &SetLightColor>("color")
      .property<&LightIntensity, &SetLightIntensity>("intensity");
  ClassBuilder<GlobalLightManager>("Game.GlobalLightManager")
      .base<engine::Behaviour>()
      .staticProperty<&Current>("glm")
      .method<&InitLuaData>("InitLuaData")
      .method<&GlobalLightManager::SetLight>("SetLight")
      .method<&GlobalLightManager::AddPointLight>("AddPointLight")
      .method<&GlobalLightManager::RmovePointLight>("RmovePointLight")
      .staticMethod<&GlobalLightManager::DifferenceColor>("DifferenceColor")
      .method<&AddSeason>("AddSeason")
      .method<&SetIndoorLight>("SetIndoorLight")
      .method<&SetOutdoorLight>("SetOutdoorLight")
      .property<&Lerp>("lerp")
      .property<&IndoorTarget>("indoorC")
      .property<&OutdoorTarget>("outdoorC");
  ClassBuilder<PonitLightManger>("Game.PonitLightManger")
      .base<engine::Behaviour>()
      .property<&SwitchV, &SetSwitchV>("switchV")
      .property<&Alpha, &SetAlpha>("alpha");
  ClassBuilder<SeasonalSkeletonAnimation>("Game.SeasonalSkeletonAnimation")
      .base<engine::skeleton::SkeletonAnimation>()
      .staticMethod<&SeasonalSkeletonAnimation::Init>("Init")
      .staticProperty<&SkeletonSeason>("season")
      .method<&SeasonalSkeletonAnimation::AnalysisAnimationType>("AnalysisAnimationType")
      .method<&PlaySeasonal>("SetSeasonAnimation")
      .method<&SeasonalSkeletonAnimation::RefreshState>("RefreshState")
      .method<&SeasonalSkeletonAnimation::Tap>("Tap")
      .property<&SeasonAnimations>("seasonAnimations")
      .property<&EventAnimations>("eventAnimation");
  ClassBuilder<SeasonalSpriteRenderer>("Game.SeasonalSpriteRenderer")
      .base<engine::Behaviour>()
      .staticMethod<&SeasonalSpriteRenderer::Init>("Init")
      .staticProperty<&SpriteSeason>("season")
      .method<&SeasonalSpriteRenderer::InitSpriteRenderer>("InitSpriteRenderer")
      .method<&SetPath>("SetPath");
  ClassBuilder<RoomUnLockColorChange>("Game.RoomUnLockColorChange")
      .base<engine::Behaviour>()
      .property<&LockColor, &SetLockColor>("_LockColor")
      .property<&LockSpeed, &SetLockSpeed>("_LockSpeed");
}

}  // namespace Game
