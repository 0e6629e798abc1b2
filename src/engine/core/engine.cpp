/*
 * Drives the frames of the engine created last. The constructor makes it current and resets the
 * static time, input and quit state; the destructor hands the current place back to the engine
 * before it. Step calls the world and the hooks in a fixed order, and Run repeats Step with pacing
 * until a quit or the frame limit. Hooks registered through DefaultHook are copied at
 * construction, so one registered later misses engines that already exist.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
Engine* g_engine = nullptr;

// A function-local static is built on first use, so a DefaultHook defined at namespace scope in
// another file can register whatever the order of static initialization.
std::vector<std::pair<FramePhase, void (*)()>>& DefaultHooks() {
  static std::vector<std::pair<FramePhase, void (*)()>> hooks;
  return hooks;
}
}  // namespace

DefaultHook::DefaultHook(FramePhase phase, void (*fn)()) { DefaultHooks().emplace_back(phase, fn); }

// previous_ takes the old pointer before the body overwrites it. Nested engines must therefore be
// destroyed in reverse order of creation.
Engine::Engine(EngineOptions options) : options_(options), previous_(g_engine) {
  g_engine = this;
  Time::Reset();
  Input::Reset();
  Application::ResetQuit();
  Application::SetPlaying(true);
  for (auto [phase, fn] : DefaultHooks()) AddHook(phase, fn);
}

// Behaviours hear of the quit while the world is alive and Current() still returns this engine.
Engine::~Engine() {
  NotifyQuit();
  Application::SetPlaying(false);
  g_engine = previous_;
}

Engine& Engine::Current() {
  if (!g_engine) throw std::logic_error("no engine: create an engine::Engine first");
  return *g_engine;
}

bool Engine::HasCurrent() { return g_engine != nullptr; }

int Engine::AddHook(FramePhase phase, std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.push_back({id, phase, std::move(hook)});
  return id;
}

void Engine::RemoveHook(int id) {
  for (auto& h : hooks_)
    if (h.id == id) h.fn = nullptr;  // removed lazily: a hook may remove itself while running
}

void Engine::RunHooks(FramePhase phase) {
  // An index, not an iterator: a hook may add hooks and reallocate the vector. One added for this
  // phase runs in the same pass.
  for (size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
    try {
      // Copied so the callable outlives its own removal or a reallocation during the call.
      auto fn = hooks_[i].fn;
      fn();
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
}

void Engine::Step() {
  Time::Advance(options_.frameTime);
  // Pumps come before BeginFrame, so input they inject becomes current in this same frame.
  RunHooks(FramePhase::Pump);
  Input::BeginFrame();                                   // 1
  world_.RunStarts();                                    // 2
  world_.RunUpdates();                                   // 3
  world_.tasks().ResumeFrame(Time::time(), Time::frame());              // 4
  RunHooks(FramePhase::Animate);                         // 5
  world_.RunLateUpdates();                               // 6
  RunHooks(FramePhase::Render);                          // 7
  world_.tasks().ResumeEndOfFrame();                     // 8
  world_.FlushDestroyed();                               // 9
  RunHooks(FramePhase::FrameEnd);
  // Emptied hooks are dropped only here, when the phase loops of this frame are done with their
  // indexes.
  std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

bool Engine::Run(long long maxFrames) {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(options_.frameTime));
  for (long long i = 0; i < maxFrames; ++i) {
    Step();
    if (Application::QuitRequested()) {
      NotifyQuit();
      return true;
    }
    if (!options_.fast) {
      // Deadlines advance by whole steps, so small oversleeps do not add up. At 1/60 s, a 10 ms
      // frame sleeps about 6.7 ms.
      next += step;
      auto now = clock::now();
      if (next > now) std::this_thread::sleep_until(next);
      else next = now;  // behind: do not try to catch up in a burst
    }
  }
  return false;
}

void Engine::NotifyQuit() {
  if (quitNotified_) return;
  // Set before the broadcast, so a handler that leads back here does not start a second one.
  quitNotified_ = true;
  world_.BroadcastApplicationQuit();
}

}  // namespace engine
