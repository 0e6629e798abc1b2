#pragma once
// Room decorations that follow the season (1 spring, 2 summer, 3 autumn, 4 winter): skeletons switch to
// the skin whose name ends with the season's digit and loop the season's animation; sprites load the
// season's image.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_component.h"

namespace Game {

class SeasonalSkeletonAnimation : public engine::skeleton::SkeletonAnimation {
 public:
  static inline int season = 0;
  std::array<std::string, 4> seasonAnimations;
  std::vector<std::string> eventAnimation;
  bool analysed = false;  // each skeleton is analysed once, whenever it first meets a season switch

  // Every active seasonal skeleton on roomGo and below takes season `sea` (1 to 4, else an error).
  static void Init(int sea, engine::SceneObject* roomGo);
  // Sorts the animations: "1" to "4" are the season loops; others play on a tap. A number outside 1 to 4
  // is an error.
  void AnalysisAnimationType();
  using KeyframeListener = std::function<void(engine::skeleton::TrackEntry&, const engine::skeleton::Event&)>;
  void SetAnimation(const std::string& name, bool lp, KeyframeListener listener = nullptr);
  void RefreshState();
  void OnKeyframeEvent(engine::skeleton::TrackEntry& entry, const engine::skeleton::Event& e);
  void SwitchSkin();
  // The skin name for season s, or empty when the name already ends with its digit.
  static std::string SeasonSkinName(const std::string& name, int s);
  void Tap();

  void OnDestroy() override;

 private:
  std::string current_;
  int listener_ = 0;
};

class SeasonalSpriteRenderer : public engine::Behaviour {
 public:
  static inline int season = 0;
  std::array<std::string, 4> paths;
  static void Init(int sea, engine::SceneObject* roomGo);
  void InitSpriteRenderer();
  // How a sprite is fetched (default: the resource manager, this component as owner); the callback gets
  // the sprite or null.
  using Loader = std::function<void(const std::string& key, SeasonalSpriteRenderer& owner, std::function<void(engine::Object*)>)>;
  Loader loader;
  void OnDestroy() override;
};

}  // namespace Game
