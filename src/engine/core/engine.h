#pragma once
// The engine instance and its frame loop. One frame runs, in order:
//   pumps (network) | 1 input | 2 starts | 3 updates | 4 tasks | 5 animation | 6 late updates |
//   7 rendering | 8 end-of-frame tasks | 9 destruction | frame-end hooks (script runtime tick)
#include <functional>
#include <vector>

#include "engine/core/world.h"

namespace engine {

enum class FramePhase { Pump, Animate, Render, FrameEnd };

// Where a hook runs inside its phase, lowest first; hooks of one rank run in the order added. The pump
// phase moves the network's transfers first, so that the native layer's answers and the catalog's
// operations see this frame's completions, then the window's events; the animate phase runs timelines
// (which set clips and send signals), then clips, skeletons, animators, tweens and particles, then moves
// 2D bodies and reports their contacts once everything has been placed, all before the mixer, so that
// sounds an animation starts are heard in the same frame.
enum class HookRank {
  Network, Native, Catalog, Window, Timeline, Animation, Skeleton, Animator, Tween, Particles, Physics, Audio,
  Capture, Analytics, Default
};

struct EngineOptions {
  double frameTime = 1.0 / 60.0;  // fixed step of headless runs
  bool fast = false;              // frames back to back instead of paced to real time
};

// A hook every engine gets when it is created: subsystems of the engine (the network pump) register
// one from their own file, with its rank, so no caller has to remember to wire them.
struct DefaultHook {
  DefaultHook(FramePhase phase, HookRank rank, const char* name, void (*fn)());
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  World& world() { return world_; }
  const EngineOptions& options() const { return options_; }
  // Process-unique, so state kept per engine tells a new engine from an old one at the same address.
  long long serial() const { return serial_; }

  // Hooks run at their phase every frame, by rank, then in the order added. Returns an id for RemoveHook.
  int AddHook(FramePhase phase, HookRank rank, const char* name, std::function<void()> hook);
  int AddHook(FramePhase phase, std::function<void()> hook) {
    return AddHook(phase, HookRank::Default, "", std::move(hook));
  }
  // The names of the hooks of a phase in the order they run.
  std::vector<const char*> HookNames(FramePhase phase) const;
  void RemoveHook(int id);

  // One frame.
  void Step();
  // Steps until Application::Quit is asked for or maxFrames frames have run; returns true on quit.
  bool Run(long long maxFrames);
  // Sends the quit notification to behaviours (once).
  void NotifyQuit();

 private:
  void RunHooks(FramePhase phase);
  struct Hook {
    int id;
    FramePhase phase;
    HookRank rank;
    const char* name;
    std::function<void()> fn;
  };
  void Insert(Hook hook);
  EngineOptions options_;
  long long serial_ = 0;
  World world_;
  std::vector<Hook> hooks_;
  std::vector<Hook> added_;  // added while hooks run: placed when they are done
  bool runningHooks_ = false;
  int nextHookId_ = 1;
  bool quitNotified_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace engine
