/*
 * Eases an indoor and an outdoor light and groups of lamp sprites toward target colours, and
 * exports the configured seasons as a Lua table. SetLight stores the targets and a per-frame
 * fraction; Ease, run from Update, takes one step at a time and sets lerp to 0 once settled. Lamp
 * groups enrol through the static glm in their Start, so the manager must have set it by then to
 * drive them.
 */
#include "host/world/global_light_manager.h"

#include <algorithm>
#include <cmath>
#include <lua.hpp>
#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"

namespace Game {
namespace {

bool SameColor(engine::Color a, engine::Color b) {
  float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

void PushColor(lua_State* L, engine::Color c) {
  lua_createtable(L, 0, 4);
  const std::pair<const char*, float> channels[] = {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
  for (auto& [k, v] : channels) {
    lua_pushnumber(L, v);
    lua_setfield(L, -2, k);
  }
}

// Every object from `root` down, parents before children, in hierarchy order.
template <typename F>
void EachInTree(engine::SceneObject* root, F&& fn) {
  fn(root);
  for (engine::Transform* c : root->transform()->children()) EachInTree(c->sceneObject(), fn);
}

}  // namespace

const std::map<std::string, int>& GlobalLightManager::seasonIndex() {
  static const std::map<std::string, int> index{{"春天", 1}, {"夏天", 2}, {"秋天", 3}, {"冬天", 4}};
  return index;
}

std::map<int, GlobalLightManager::TableSeason> GlobalLightManager::LightingTable() const {
  std::map<int, TableSeason> out;
  for (const Season& s : _季节) {
    // The first inactive season ends the table: seasons after it are left out and their names are
    // not checked.
    if (!s._激活) break;
    auto it = seasonIndex().find(s._名称);
    if (it == seasonIndex().end()) throw std::out_of_range("the season name " + s._名称 + " is not one of 春天, 夏天, 秋天, 冬天");
    // A repeated season name reuses the entry, and the later season replaces its speed and lights.
    TableSeason& t = out[it->second];
    t.lerp = s._过渡速度;
    t.lights.clear();
    // The table points into _季节, so it is valid only while that list and its time points stay
    // unchanged. For a repeated time the last point wins.
    for (const ClockLight& c : s._时间点灯光颜色) t.lights[c._时间] = &c;
  }
  return out;
}

void GlobalLightManager::InitLuaData(lua_State* L, int tab) {
  // Made absolute because the pushes below would shift a relative index.
  tab = lua_absindex(L, tab);
  for (auto& [season, t] : LightingTable()) {
    lua_createtable(L, 0, 2);
    lua_createtable(L, 0, static_cast<int>(t.lights.size()));
    for (auto& [time, c] : t.lights) {
      lua_createtable(L, 0, 3);
      PushColor(L, c->_室内);
      lua_setfield(L, -2, "indoor");
      PushColor(L, c->_室外);
      lua_setfield(L, -2, "outdoor");
      lua_pushinteger(L, c->_路灯 ? 1 : 0);
      lua_setfield(L, -2, "point_light");
      lua_rawseti(L, -2, time);
    }
    lua_setfield(L, -2, "lights");
    lua_pushnumber(L, t.lerp);
    lua_setfield(L, -2, "lerp");
    lua_rawseti(L, tab, season);
  }
}

void GlobalLightManager::SetLight(engine::Color indoor, engine::Color outdoor, float p, float l) {
  // With both target colours unchanged the whole call is dropped, p and l included.
  if (SameColor(indoor, indoorC) && SameColor(outdoor, outdoorC)) return;
  indoorC = indoor;
  outdoorC = outdoor;
  point = p;
  lerp = l;
  // A fraction of 1 or more steps at once instead of waiting for the next Update.
  if (lerp >= 1) Ease();
}

void GlobalLightManager::AddPointLight(PonitLightManger* group) {
  if (!group || group->destroyRequested()) return;
  pointLight.emplace_back(group);
}

void GlobalLightManager::RmovePointLight(PonitLightManger* group) {
  if (!group || group->destroyRequested()) return;
  std::erase_if(pointLight, [&](const engine::Ref<PonitLightManger>& r) { return r.get() == group; });
}

// Colour distance with red and blue weighted by the mean red, alpha ignored. Black to white gives
// 2.5 + 4 + 2.5 = 9 times 255 squared, whose root is 765, so the result is 1.
float GlobalLightManager::DifferenceColor(engine::Color c1, engine::Color c2) {
  const float r1 = c1.r * 255, g1 = c1.g * 255, b1 = c1.b * 255, r2 = c2.r * 255, g2 = c2.g * 255, b2 = c2.b * 255;
  const float rMean = (r1 + r2) / 2, dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return std::sqrt((2 + rMean / 255) * dr * dr + 4 * dg * dg + (2 + (255 - rMean) / 255) * db * db) / 765;
}

void GlobalLightManager::Ease() {
  GlobalLight2D* indoor = _室内光源.get();
  GlobalLight2D* outdoor = _室外光源.get();
  if (lerp <= 0 || !indoor || !outdoor) return;
  // The indoor light alone decides when the ease is over; the outdoor light and the lamps settle
  // in the same frame.
  const float d = DifferenceColor(indoor->color, indoorC);
  std::erase_if(pointLight, [](const engine::Ref<PonitLightManger>& r) { return !r.get(); });
  if (d > 0.01f) {
    const float f = std::clamp(lerp, 0.f, 1.f);
    for (auto& ref : pointLight) {
      PonitLightManger* g = ref.get();
      if (!g || !g->_switchV) continue;
      // A sleeping group is woken before it fades in; when fading out it stays active until the
      // settling step below.
      if (!g->sceneObject()->activeSelf() && point == 1) g->sceneObject()->SetActive(true);
      // Each step covers a fraction of the remaining gap: with f = 0.5, alpha goes 0, 0.5, 0.75
      // toward 1.
      g->_alpha += (point - g->_alpha) * f;
      g->Apply();
    }
    indoor->color = indoor->color + (indoorC - indoor->color) * f;
    outdoor->color = outdoor->color + (outdoorC - outdoor->color) * f;
    return;
  }
  for (auto& ref : pointLight) {
    PonitLightManger* g = ref.get();
    if (!g || !g->_switchV) continue;
    if (g->sceneObject()->activeSelf() && point == 0) g->sceneObject()->SetActive(false);
    g->_alpha = point;
    g->Apply();
  }
  indoor->color = indoorC;
  outdoor->color = outdoorC;
  lerp = 0;
}

void GlobalLightManager::Awake() { glm = engine::Ref<GlobalLightManager>(this); }
void GlobalLightManager::Start() { glm = engine::Ref<GlobalLightManager>(this); }

void GlobalLightManager::OnDestroy() {
  pointLight.clear();
  // Clears glm only if it still refers to this manager, so a newer one keeps its place.
  if (glm.get() == this) glm = nullptr;
}

void PonitLightManger::set_switchV(bool v) {
  _switchV = v;
  sceneObject()->SetActive(v);
}

void PonitLightManger::set_alpha(float a) {
  _alpha = a;
  Apply();
}

void PonitLightManger::Apply() {
  for (auto& lamp : lights)
    if (auto* r = dynamic_cast<engine::SpriteRenderer*>(lamp.renderer.get())) r->color.a = _alpha * lamp.alpha;
}

void PonitLightManger::Start() {
  if (GlobalLightManager* m = GlobalLightManager::glm.get(); m && !m->destroyRequested()) m->AddPointLight(this);
  lights.clear();
  EachInTree(sceneObject(), [&](engine::SceneObject* go) {
    if (!go->activeInHierarchy()) return;
    for (auto* r : go->GetComponents<engine::SpriteRenderer>()) {
      // The sprite's own alpha is recorded before Apply overwrites it; Apply later multiplies it
      // by the group's, so 0.8 at group alpha 0.5 shows as 0.4.
      lights.push_back({engine::Ref<engine::Component>(r), r->color.a});
      engine::Transform* parent = go->transform()->parent();
      if (auto* pr = parent ? parent->sceneObject()->GetComponent<engine::SpriteRenderer>() : nullptr) {
        r->sortingLayer = pr->sortingLayer;
        // The count already includes this lamp: the second one found, under a parent of order 10,
        // gets 12. Parents are visited first, so their order is final here.
        r->sortingOrder = pr->sortingOrder + static_cast<int>(lights.size());
      }
    }
  });
  _alpha = 0;
  Apply();
  // Must come after the walk, which skips objects that are not active in the hierarchy.
  sceneObject()->SetActive(false);
}

void PonitLightManger::OnDestroy() {
  if (GlobalLightManager* m = GlobalLightManager::glm.get(); m && !m->destroyRequested()) m->RmovePointLight(this);
  lights.clear();
}

}  // namespace Game
