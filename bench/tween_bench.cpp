// 10,000 running position tweens stepped once a frame: the tween engine, against a plain loop that
// computes the same easing and writes the same transforms, and against libtweeny doing the same.
// The packaged header uses the fixed-width integers without including their header.
#include <cstdint>
#include <tweeny/tweeny.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tweens.h"

namespace {

using namespace engine;
constexpr int kTweens = 10000;
constexpr int kFrames = 200;
constexpr float kDuration = 1000;  // long enough that every tween runs through the measured frames

template <typename F>
double NanosPerTweenFrame(F&& frame) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) frame();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(kFrames) * kTweens);
}

Vector3 EndOf(int i) { return Vector3{float(i % 100), float(i / 100), 1}; }

}  // namespace

int main() {
  Log::SetFilter(LogType::Error);
  Engine eng({1.0 / 60.0, true});
  eng.Step();  // sets the frame time the steps below use
  const float dt = Time::frameTime();
  std::vector<Transform*> ours, plain, peer;
  for (int i = 0; i < kTweens; ++i) {
    ours.push_back(SceneObject::Create("a")->transform());
    plain.push_back(SceneObject::Create("b")->transform());
    peer.push_back(SceneObject::Create("c")->transform());
  }
  for (int i = 0; i < kTweens; ++i) tween::DoMove(ours[i], EndOf(i), kDuration)->SetEase(tween::Ease::OutQuad);
  tween::Tweens::Step();  // starts them (reads their start values)

  // The plain loop: elapsed time, the same easing function, the same transform writes.
  struct Plain {
    Vector3 start, end;
    float elapsed = 0;
  };
  std::vector<Plain> plainState(kTweens);
  for (int i = 0; i < kTweens; ++i) plainState[i] = {plain[i]->position(), EndOf(i), 0};
  auto plainFrame = [&] {
    for (int i = 0; i < kTweens; ++i) {
      Plain& p = plainState[i];
      p.elapsed += dt;
      const float e = tween::Evaluate(tween::Ease::OutQuad, p.elapsed / kDuration);
      plain[i]->SetPosition(Vector3::LerpUnclamped(p.start, p.end, e));
    }
  };

  using PeerTween = tweeny::tween<float, float, float>;
  std::vector<PeerTween> peerTweens;
  peerTweens.reserve(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    const Vector3 e = EndOf(i);
    peerTweens.push_back(tweeny::from(0.f, 0.f, 0.f).to(e.x, e.y, e.z).during(int(kDuration * 1000)).via(tweeny::easing::quadraticOut));
  }
  const int stepMs = int(dt * 1000 + 0.5f);
  auto peerFrame = [&] {
    for (int i = 0; i < kTweens; ++i) {
      const auto& v = peerTweens[i].step(stepMs);
      peer[i]->SetPosition(Vector3{v[0], v[1], v[2]});
    }
  };

  double tOurs = 1e18, tPlain = 1e18, tPeer = 1e18;
  for (int r = 0; r < 7; ++r) {  // interleaved best-of runs
    tPlain = std::min(tPlain, NanosPerTweenFrame(plainFrame));
    tOurs = std::min(tOurs, NanosPerTweenFrame([] { tween::Tweens::Step(); }));
    tPeer = std::min(tPeer, NanosPerTweenFrame(peerFrame));
  }
  std::printf("tweens: %d position tweens a frame: ours %.1f ns/tween, plain loop %.1f ns, libtweeny %.1f ns; "
              "ours/plain %.2f (target <= 1.30), ours/libtweeny %.2f (target <= 1.00)\n",
              kTweens, tOurs, tPlain, tPeer, tOurs / tPlain, tOurs / tPeer);
  return 0;
}
