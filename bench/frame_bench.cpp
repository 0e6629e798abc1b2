// Per-frame cost of 10,000 behaviours whose update does nothing, and of 10,000 tasks waiting for the
// next frame, each less the cost of an empty frame in the same run. Peers: the least the same work can
// cost without the engine, in this process: 10,000 objects' virtual Update and LateUpdate called through
// a list, checking the same flags, and 10,000 coroutines resumed from a list. Goals, from what is
// measured (with some room for a busy machine): a behaviour at most 6 ns and 2 times its peer, a task at
// most 10 ns and 8 times its peer (the scheduler's queues and hand-over cost more than a bare resume).
// Exits 1 when one is missed.
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr int kCount = 10000;
constexpr int kFrames = 2000;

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
  auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i) e.Step();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / frames;
}

template <typename F>
double BestNsPerFrame(F&& frame) {
  double best = 1e300;
  for (int r = 0; r < 5; ++r) {
    auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) frame();
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kFrames);
  }
  return best;
}

// The behaviour peer: objects of two kinds, each on the heap with an owner object of its own (whose
// active flag is checked, as the engine checks its scene object's), called through a list twice a frame
// (update and late update). Two kinds and out-of-line calls, so that the compiler cannot drop or
// inline them.
struct PlainOwner {
  bool active = true;
};
struct PlainBehaviour {
  virtual ~PlainBehaviour() = default;
  virtual void Update() = 0;
  virtual void LateUpdate() = 0;
  std::unique_ptr<PlainOwner> owner = std::make_unique<PlainOwner>();
  bool started = true, enabled = true;
};
struct PlainA : PlainBehaviour {
  __attribute__((noinline)) void Update() override { asm volatile(""); }
  __attribute__((noinline)) void LateUpdate() override { asm volatile(""); }
};
struct PlainB : PlainBehaviour {
  __attribute__((noinline)) void Update() override { asm volatile(""); }
  __attribute__((noinline)) void LateUpdate() override { asm volatile(""); }
};

// The task peer: a coroutine that suspends forever, resumed once a frame.
struct Plain {
  struct promise_type {
    Plain get_return_object() { return Plain{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};

Plain PlainWaiter() {
  for (;;) co_await std::suspend_always{};
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main() {
  double empty = 1e18, behaviours = 1e18, tasks = 1e18;
  {
    Engine e{EngineOptions{1.0 / 60, true}};
    for (int r = 0; r < 5; ++r) empty = std::min(empty, NsPerFrame(e, kFrames));
  }
  {
    Engine e{EngineOptions{1.0 / 60, true}};
    for (int i = 0; i < kCount; ++i) SceneObject::Create("b")->AddComponent<Idle>();
    e.Step();
    for (int r = 0; r < 5; ++r) behaviours = std::min(behaviours, NsPerFrame(e, kFrames));
  }
  {
    Engine e{EngineOptions{1.0 / 60, true}};
    Behaviour* runner = SceneObject::Create("runner")->AddComponent<Behaviour>();
    for (int i = 0; i < kCount; ++i) World::Current().tasks().Start(runner, Waiter());
    e.Step();
    for (int r = 0; r < 5; ++r) tasks = std::min(tasks, NsPerFrame(e, kFrames));
  }
  std::vector<std::unique_ptr<PlainBehaviour>> plainObjects;
  std::vector<PlainBehaviour*> plainList;
  for (int i = 0; i < kCount; ++i) {
    if ((i * 2654435761u) >> 31) plainObjects.push_back(std::make_unique<PlainA>());
    else plainObjects.push_back(std::make_unique<PlainB>());
    plainList.push_back(plainObjects.back().get());
  }
  const double plainBehaviours = BestNsPerFrame([&] {
    for (PlainBehaviour* b : plainList)
      if (b->started && b->enabled && b->owner->active) b->Update();
    for (PlainBehaviour* b : plainList)
      if (b->started && b->enabled && b->owner->active) b->LateUpdate();
  });
  std::vector<Plain> plainTasks;
  for (int i = 0; i < kCount; ++i) plainTasks.push_back(PlainWaiter());
  const double plainResumes = BestNsPerFrame([&] {
    for (Plain& p : plainTasks) p.handle.resume();
  });
  for (Plain& p : plainTasks) p.handle.destroy();

  const double perBehaviour = (behaviours - empty) / kCount, perPlainBehaviour = plainBehaviours / kCount;
  const double perTask = (tasks - empty) / kCount, perPlainTask = plainResumes / kCount;
  const double behaviourRatio = perBehaviour / perPlainBehaviour, taskRatio = perTask / perPlainTask;
  const bool behaviourMet = perBehaviour <= 6 && behaviourRatio <= 2, taskMet = perTask <= 10 && taskRatio <= 8;
  std::printf("frame: empty frame %.0f ns\n", empty);
  std::printf("frame: %d idle behaviours %.2f ns each (goal <= 6: %s), peer %.2f ns, ratio %.2f (goal <= 2: %s)\n",
              kCount, perBehaviour, Verdict(perBehaviour <= 6), perPlainBehaviour, behaviourRatio,
              Verdict(behaviourRatio <= 2));
  std::printf("frame: %d next-frame tasks %.2f ns each (goal <= 10: %s), peer %.2f ns, ratio %.2f (goal <= 8: %s)\n",
              kCount, perTask, Verdict(perTask <= 10), perPlainTask, taskRatio, Verdict(taskRatio <= 8));
  return behaviourMet && taskMet ? 0 : 1;
}
