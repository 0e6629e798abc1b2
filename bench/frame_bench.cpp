// Per-frame cost of 10,000 behaviours whose update does nothing, and of 10,000 tasks waiting for the
// next frame, each against the cost of an empty frame in the same run.
#include <chrono>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

using namespace engine;

// The empty override leaves only the engine's cost of reaching each behaviour to be measured.
struct Idle : Behaviour {
  void Update() override {}
};

// Never finishes: each resume goes straight back to waiting, so the number of waiting tasks stays
// the same through all timed frames.
Task Waiter() {
  for (;;) co_await NextFrame();
}

double NsPerFrame(Engine& e, int frames) {
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) e.Step();
  auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / frames;
}

}  // namespace

int main() {
  constexpr int kCount = 10000;
  constexpr int kFrames = 2000;
  double empty = 1e18, behaviours = 1e18, tasks = 1e18;
  {
    // Each case builds its own Engine in its own block, so it is destroyed before the next case
    // starts.
    Engine e{EngineOptions{1.0 / 60, true}};
    for (int r = 0; r < 5; ++r) empty = std::min(empty, NsPerFrame(e, kFrames));
  }
  {
    Engine e{EngineOptions{1.0 / 60, true}};
    for (int i = 0; i < kCount; ++i) SceneObject::Create("b")->AddComponent<Idle>();
    // One untimed step keeps the first frame after creation out of the figures.
    e.Step();
    for (int r = 0; r < 5; ++r) behaviours = std::min(behaviours, NsPerFrame(e, kFrames));
  }
  {
    Engine e{EngineOptions{1.0 / 60, true}};
    // One behaviour is the runner for all tasks, so its own update adds next to nothing to the
    // per-task figure.
    Behaviour* runner = SceneObject::Create("runner")->AddComponent<Behaviour>();
    for (int i = 0; i < kCount; ++i) World::Current().tasks().Start(runner, Waiter());
    e.Step();
    for (int r = 0; r < 5; ++r) tasks = std::min(tasks, NsPerFrame(e, kFrames));
  }
  // Taking out the empty frame leaves the cost of the objects alone: 301,000 ns against 1,000 ns
  // empty is 300,000 / 10,000 = 30 ns each, a budget ratio of 0.60.
  const double perBehaviour = (behaviours - empty) / kCount;
  const double perTask = (tasks - empty) / kCount;
  std::printf("frame: %d idle behaviours %.1f ns each (target <= 50), ratio to budget %.2f\n", kCount, perBehaviour,
              perBehaviour / 50.0);
  std::printf("frame: %d next-frame tasks %.1f ns each (target <= 100), ratio to budget %.2f\n", kCount, perTask,
              perTask / 100.0);
  return 0;
}
