#pragma once
// Tweens authored on an object in a template: one ready tween of the object itself (its transform,
// UI rectangle, graphic, canvas group, slider or sprite), made at start and played then when
// `autoPlay` is set. It is kept after it ends (unless `autoKill`), so it can be played again.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math/color.h"
#include "engine/core/math/vector3.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine::tween {

enum class TweenKind {
  Move = 0, LocalMove = 1, Rotate = 2, LocalRotate = 3, Scale = 4, AnchorPos = 5, SizeDelta = 6,
  Color = 7, Fade = 8, FillAmount = 9, Value = 10,
};

class TweenAnimation : public Behaviour {
 public:
  TweenKind animationType = TweenKind::Move;
  Vector3 endValueV3{};      // moves, rotations (Euler degrees), scales, UI positions and sizes (x, y)
  float endValueFloat = 0;   // fades, fill amounts, slider values
  engine::Color endValueColor{1, 1, 1, 1};
  float duration = 1;
  float delay = 0;
  Ease easeType = Ease::Unset;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool isRelative = false;
  bool isFrom = false;
  bool autoPlay = true;
  bool autoKill = false;
  std::string id;

  // The tween, made on first use; null when the object lacks what the kind drives.
  TweenPtr GetTween();
  void DOPlay();
  void DORestart();
  void DOPause();
  void DORewind();
  void DOComplete();
  void DOKill();

  void Start() override;
  void OnDestroy() override;

 private:
  TweenPtr Make();
  TweenPtr tween_;
  bool made_ = false;
};

// A path authored on an object: waypoints (world positions, or offsets from the start when
// `relative`), travelled along a Catmull-Rom curve. Its play and completion events are host callback
// lists; `hasOnPlay`/`hasOnComplete` say whether the path uses them.
class TweenPath : public Behaviour {
 public:
  std::vector<Vector3> waypoints;
  float duration = 1;
  float delay = 0;
  Ease easeType = Ease::Linear;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool relative = false;
  bool lookAhead = true;
  bool autoPlay = false;
  bool hasOnPlay = false;
  bool hasOnComplete = false;
  std::vector<std::function<void()>> onPlay;
  std::vector<std::function<void()>> onComplete;

  // Starts the path from where the object stands now (a path already running starts again).
  void DOPlay();
  void DOKill();
  TweenPtr tween() const { return tween_; }

  void Start() override;
  void OnDestroy() override;

 private:
  TweenPtr tween_;
};

}  // namespace engine::tween
