#pragma once
// Seasons and the time of day in the room: the lighting table the scene configures, handed to the
// scripts, and the easing of the outdoor and indoor global lights and the street-lamp groups toward the
// colours the scripts ask for, a fixed fraction per frame.
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/color.h"
#include "engine/core/object.h"
#include "host/world/global_light_2d.h"

struct lua_State;

namespace Game {

class PonitLightManger;

struct ClockLight {
  std::string _名称 = "时间点";
  int _时间 = 8;
  engine::Color _室内{1, 1, 1, 1};
  engine::Color _室外{1, 1, 1, 1};
  bool _路灯 = false;
};

struct Season {
  std::string _名称 = "季节名称";
  bool _激活 = false;
  std::vector<ClockLight> _时间点灯光颜色;
  float _过渡速度 = 1;
};

class GlobalLightManager : public engine::Behaviour {
 public:
  static inline engine::Ref<GlobalLightManager> glm;

  std::vector<Season> _季节;
  engine::Ref<GlobalLight2D> _室外光源;
  engine::Ref<GlobalLight2D> _室内光源;
  std::vector<engine::Ref<PonitLightManger>> pointLight;
  static const std::map<std::string, int>& seasonIndex();
  engine::Color indoorC{1, 1, 1, 1}, outdoorC{1, 1, 1, 1};
  float lerp = 0;
  float point = 0;

  // The lighting table, as Lua tables: tab[season] = {lights = {[time] = {indoor, outdoor, point_light}},
  // lerp}. A season whose name is not one of the four is an error (raised to the script).
  void InitLuaData(lua_State* L, int tab);
  // The same table as data, for the host: season number to (lerp, time to time point).
  struct TableSeason {
    float lerp;
    std::map<int, const ClockLight*> lights;
  };
  std::map<int, TableSeason> LightingTable() const;

  void SetLight(engine::Color indoor, engine::Color outdoor, float point, float lerp);
  void AddPointLight(PonitLightManger* group);
  void RmovePointLight(PonitLightManger* group);
  static float DifferenceColor(engine::Color c1, engine::Color c2);

  // One frame of easing.
  void Ease();

  void Awake() override;
  void Start() override;
  void Update() override { Ease(); }
  void OnDestroy() override;
};

// A group of lamp sprites that follows the global lighting.
class PonitLightManger : public engine::Behaviour {
 public:
  bool switchV() const { return _switchV; }
  void set_switchV(bool v);
  float alpha() const { return _alpha; }
  void set_alpha(float a);

  bool _switchV = true;
  float _alpha = 1;

  void Start() override;
  void OnDestroy() override;

 private:
  friend class GlobalLightManager;
  void Apply();
  struct Lamp {
    engine::Ref<engine::Component> renderer;
    float alpha;
  };
  std::vector<Lamp> lights;
};

// Two configured values the scripts read for the room-unlock colour effect.
class RoomUnLockColorChange : public engine::Behaviour {
 public:
  engine::Color _LockColor{1, 1, 1, 1};
  float _LockSpeed = 1;
};

}  // namespace Game
