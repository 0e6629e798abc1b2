/*
 * Keeps one list of the tweens that run on their own and moves them forward once a frame. A hook
 * in the Animate phase calls Step, which advances the live ones, then sweeps out those that ended
 * or joined a sequence. The calls by target or id filter the same list. Whatever reads the list
 * syncs first, so a change of engine empties it before use.
 */
#include "engine/tween/tweens.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine::tween {
namespace {

struct State {
  std::vector<TweenPtr> list;
  long long engine = 0;  // serial of the engine the tweens belong to
  float timeScale = 1;
  bool stepping = false;  // the list only grows while tweens run
};
State g;

// Tweens belong to the engine they were made in: a new engine starts from none.
void Sync() {
  if (!Engine::HasCurrent()) return;
  const long long current = Engine::Current().serial();
  if (current == g.engine) return;
  g.engine = current;
  g.list.clear();
  g.timeScale = 1;
}

// A tween inside a sequence counts as gone here: this list must not advance it as well.
bool Gone(const TweenPtr& t) { return !t->IsActive() || t->sequence(); }

// Collects the matches first, then acts on them: an act may run callbacks that add tweens and so
// grow the list being walked. The copied pointers keep the matches alive meanwhile.
template <typename F>
int ForMatching(F&& match, void (*act)(Tween&)) {
  Sync();
  std::vector<TweenPtr> hit;
  for (auto& t : g.list)
    if (!Gone(t) && match(*t)) hit.push_back(t);
  for (auto& t : hit) act(*t);
  return static_cast<int>(hit.size());
}

const DefaultHook kStepHook{FramePhase::Animate, HookRank::Tween, "tweens", [] { Tweens::Step(); }};

}  // namespace

TweenPtr Tweens::Add(TweenPtr t) {
  Sync();
  // The engine serial stored in the tween keeps a second Add from listing it twice, which would
  // advance it twice a frame.
  if (t && t->IsActive() && !t->sequence() && t->listedIn_ != g.engine) {
    t->listedIn_ = g.engine;
    g.list.push_back(t);
  }
  return t;
}

SequencePtr Tweens::NewSequence() {
  auto s = std::make_shared<Sequence>();
  Add(s);
  return s;
}

void Tweens::Refuse(Tween& t) {
  Log::Error("Tween refused: its end value or duration is not a number");
  t.KillQuietly();
}

int Tweens::Kill(const Object* target, bool complete) {
  return ForMatching([target](const Tween& t) { return t.TargetIs(target); },
                     complete ? +[](Tween& t) { t.Kill(true); } : +[](Tween& t) { t.Kill(false); });
}

int Tweens::Kill(const std::string& id, bool complete) {
  // Tweens without an id must not all match an empty one.
  if (id.empty()) return 0;
  return ForMatching([&id](const Tween& t) { return t.id() == id; },
                     complete ? +[](Tween& t) { t.Kill(true); } : +[](Tween& t) { t.Kill(false); });
}

int Tweens::Complete(const Object* target) {
  return ForMatching([target](const Tween& t) { return t.TargetIs(target); }, [](Tween& t) { t.Complete(); });
}

int Tweens::Complete(const std::string& id) {
  if (id.empty()) return 0;
  return ForMatching([&id](const Tween& t) { return t.id() == id; }, [](Tween& t) { t.Complete(); });
}

int Tweens::Pause(const Object* target) {
  return ForMatching([target](const Tween& t) { return t.TargetIs(target); }, [](Tween& t) { t.Pause(); });
}

int Tweens::Play(const Object* target) {
  return ForMatching([target](const Tween& t) { return t.TargetIs(target); }, [](Tween& t) { t.Play(); });
}

void Tweens::KillAll(bool complete) {
  ForMatching([](const Tween&) { return true; },
              complete ? +[](Tween& t) { t.Kill(true); } : +[](Tween& t) { t.Kill(false); });
  // Step still indexes the list up to its starting size, so during a step the ended tweens wait
  // for its sweep.
  if (!g.stepping) g.list.clear();
}

bool Tweens::IsTweening(const Object* target) {
  Sync();
  for (auto& t : g.list)
    if (!Gone(t) && t->IsPlaying() && t->TargetIs(target)) return true;
  return false;
}

std::vector<TweenPtr> Tweens::TweensOf(const Object* target) {
  Sync();
  std::vector<TweenPtr> out;
  for (auto& t : g.list)
    if (!Gone(t) && t->TargetIs(target)) out.push_back(t);
  return out;
}

int Tweens::ActiveCount() {
  Sync();
  return static_cast<int>(std::count_if(g.list.begin(), g.list.end(), [](const TweenPtr& t) { return !Gone(t); }));
}

float Tweens::timeScale() { return g.timeScale; }
// Negative and NaN scales both become 0, which halts the tweens.
void Tweens::SetTimeScale(float scale) { g.timeScale = scale > 0 ? scale : 0; }

void Tweens::Step() {
  Sync();
  // Callbacks may add tweens (they wait for the next frame) but nothing leaves the list until the sweep,
  // so every tween stays owned while it runs.
  g.stepping = true;
  // Both clocks take the tween scale: a 0.02 s frame at scale 0.5 gives 0.01 s, and a tween with
  // its own scale of 2 advances 0.02 s.
  const float scaled = Time::frameTime() * g.timeScale, unscaled = Time::unscaledFrameTime() * g.timeScale;
  const size_t n = g.list.size();
  for (size_t i = 0; i < n; ++i) {
    // A callback's Add may move the list's storage, so the loop holds the tween itself, not a
    // reference to the slot.
    Tween* t = g.list[i].get();
    if (Gone(g.list[i])) continue;
    t->Advance((t->unscaled() ? unscaled : scaled) * t->timeScale());
  }
  g.stepping = false;
  g.list.erase(std::remove_if(g.list.begin(), g.list.end(), Gone), g.list.end());
}

}  // namespace engine::tween
