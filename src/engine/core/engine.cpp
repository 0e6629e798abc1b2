/*
 * Drives the frame: Step advances time, then alternates hook phases with the world's own passes,
 * and Run repeats Step with optional pacing. Hooks of all phases share one list sorted by rank,
 * and RunHooks picks out those of its phase. While a phase runs, that list is neither grown nor
 * shrunk: additions wait in added_, and removals only clear the function until the frame ends. The
 * newest engine is the current one, and destroying it restores its predecessor, so engines must be
 * destroyed in reverse order of creation.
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

struct DefaultHookEntry {
  FramePhase phase;
  HookRank rank;
  const char* name;
  void (*fn)();
};
// A function-local static, because DefaultHook objects in other source files may register during
// static initialization, before a plain global here would be constructed.
std::vector<DefaultHookEntry>& DefaultHooks() {
  static std::vector<DefaultHookEntry> hooks;
  return hooks;
}
}  // namespace

DefaultHook::DefaultHook(FramePhase phase, HookRank rank, const char* name, void (*fn)()) {
  DefaultHooks().push_back({phase, rank, name, fn});
}

Engine::Engine(EngineOptions options) : options_(options), previous_(g_engine) {
  static long long s_serial = 0;
  serial_ = ++s_serial;
  g_engine = this;
  Time::Reset();
  Input::Reset();
  Application::ResetQuit();
  Application::SetPlaying(true);
  // Copies the hooks registered so far; a DefaultHook created later reaches only engines made
  // after it.
  for (const auto& h : DefaultHooks()) AddHook(h.phase, h.rank, h.name, h.fn);
}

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

int Engine::AddHook(FramePhase phase, HookRank rank, const char* name, std::function<void()> hook) {
  int id = nextHookId_++;
  Hook h{id, phase, rank, name, std::move(hook)};
  if (runningHooks_) added_.push_back(std::move(h));
  else Insert(std::move(h));
  return id;
}

void Engine::Insert(Hook hook) {
  // After every hook of a lower or equal rank: equal ranks keep the order they were added in.
  auto at = std::upper_bound(hooks_.begin(), hooks_.end(), hook.rank,
                             [](HookRank r, const Hook& h) { return r < h.rank; });
  // With ranks Timeline, Timeline, Default in the list, a new Timeline hook lands just before
  // Default.
  hooks_.insert(at, std::move(hook));
}

void Engine::RemoveHook(int id) {
  for (auto* list : {&hooks_, &added_})
    for (auto& h : *list)
      if (h.id == id) h.fn = nullptr;  // removed lazily: a hook may remove itself while running
}

std::vector<const char*> Engine::HookNames(FramePhase phase) const {
  std::vector<const char*> names;
  for (const auto& h : hooks_)
    if (h.phase == phase && h.fn) names.push_back(h.name);
  return names;
}

void Engine::RunHooks(FramePhase phase) {
  runningHooks_ = true;
  for (size_t i = 0; i < hooks_.size(); ++i) {
    if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
    try {
      // Calls a copy, since a hook that removes itself clears the stored function, which would
      // otherwise be destroyed while still running.
      auto fn = hooks_[i].fn;
      fn();
    } catch (const std::exception& e) {
      Log::Exception(e.what());
    }
  }
  runningHooks_ = false;
  // A hook added during Pump for Render therefore still runs this frame, while one added for the
  // phase now running first runs next frame.
  for (auto& h : added_) Insert(std::move(h));
  added_.clear();
}

void Engine::Step() {
  Time::Advance(options_.frameTime);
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
  // Safe to shrink the list now, as no phase is iterating over it.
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
      next += step;
      auto now = clock::now();
      // Deadlines advance by a fixed step, so short sleeps do not accumulate drift. At a 10 ms
      // step, a frame that takes 25 ms moves the next deadline to now, not to 10 ms.
      if (next > now) std::this_thread::sleep_until(next);
      else next = now;  // behind: do not try to catch up in a burst
    }
  }
  return false;
}

void Engine::NotifyQuit() {
  // Run and the destructor both call this; the flag is set before broadcasting, so a nested call
  // does nothing.
  if (quitNotified_) return;
  quitNotified_ = true;
  world_.BroadcastApplicationQuit();
}

}  // namespace engine
