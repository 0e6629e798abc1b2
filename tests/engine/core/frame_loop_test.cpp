// The frame's step order, behaviour hooks, activation, and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace {

using namespace engine;

// Steps an engine by hand and compares the recorded sequence of callbacks with the expected one.
// Tracer behaviours write "tag:event" strings through this pointer into the fixture's vector, and
// frame hooks and tasks push into the same vector, so one list shows how they interleave. Some
// events are recorded inside the call that causes them, such as AddComponent or SetActive, while
// others wait for engine.Step(), so tests clear the trace between the two. Other tests check
// handles, lookups and time directly.
std::vector<std::string>* g_trace = nullptr;

class Tracer : public Behaviour {
 public:
  // A tag set after AddComponent comes too late for the awake and enable recorded inside that
  // call, which carry "b" whatever tag follows.
  std::string tag = "b";
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
  void Note(const char* what) {
    // TearDown clears the pointer before the fixture's members are destroyed, so a hook called
    // while the engine goes away records nothing.
    if (g_trace) g_trace->push_back(tag + ":" + what);
  }
};

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override { g_trace = &trace; }
  void TearDown() override { g_trace = nullptr; }
  std::vector<std::string> trace;
  // Declared after trace, so it is destroyed first. Each Step advances by 1/60 s, which the time
  // test counts on.
  Engine engine{EngineOptions{1.0 / 60.0, true}};
};

TEST_F(FrameLoop, HooksRunInOrderAcrossFrames) {
  SceneObject* o = SceneObject::Create("a");
  auto* t = o->AddComponent<Tracer>();
  // Creation and enable run while the component is added.
  EXPECT_EQ(trace, (std::vector<std::string>{"b:awake", "b:enable"}));
  trace.clear();
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"b:start", "b:update", "b:late"}));
  trace.clear();
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"b:update", "b:late"}));
  trace.clear();
  Ref<Tracer> handle(t);
  Object::Destroy(o);
  EXPECT_TRUE(handle) << "destroy is deferred to the end of the frame";
  // The destroyed object still gets a full Update and LateUpdate in this step, and only then its
  // disable and destroy.
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"b:update", "b:late", "b:disable", "b:destroy"}));
  EXPECT_FALSE(handle);
}

TEST_F(FrameLoop, StepsRunInTheDocumentedOrder) {
  SceneObject* o = SceneObject::Create("a");
  auto* t = o->AddComponent<Tracer>();
  engine.AddHook(FramePhase::Pump, [&] { trace.push_back("pump"); });
  engine.AddHook(FramePhase::Animate, [&] { trace.push_back("animate"); });
  engine.AddHook(FramePhase::Render, [&] { trace.push_back("render"); });
  engine.AddHook(FramePhase::FrameEnd, [&] { trace.push_back("end"); });
  struct Runner {
    // The vector comes in as a parameter because a coroutine keeps its parameters in its own
    // frame; a lambda's captures would stay in the closure object, which may be gone when the task
    // resumes.
    static Task Waits(std::vector<std::string>& trace) {
      for (;;) {
        co_await NextFrame();
        trace.push_back("task:next");
        co_await EndOfFrame();
        trace.push_back("task:eof");
      }
    }
  };
  World::Current().tasks().Start(t, Runner::Waits(trace));
  trace.clear();
  engine.Step();
  // NextFrame resumes after the Updates and before Animate, EndOfFrame after Render and before the
  // FrameEnd hooks.
  EXPECT_EQ(trace, (std::vector<std::string>{"pump", "b:start", "b:update", "task:next", "animate", "b:late", "render",
                                             "task:eof", "end"}));
}

// The subsystems' own hooks run in their named ranks, whatever order their files were linked in.
TEST_F(FrameLoop, SubsystemHooksRunInTheirNamedOrder) {
  auto names = [&](FramePhase phase) {
    std::vector<std::string> out;
    for (const char* n : engine.HookNames(phase)) out.push_back(n);
    return out;
  };
  EXPECT_EQ(names(FramePhase::Pump), (std::vector<std::string>{"network", "native", "catalog"}));
  EXPECT_EQ(names(FramePhase::Animate), (std::vector<std::string>{"animation", "skeleton", "audio"}));
  EXPECT_EQ(names(FramePhase::FrameEnd), (std::vector<std::string>{"analytics"}));
}

// Rank first, then the order added; a hook added while hooks run takes its place from the next frame
// on, and runs once per frame even when its rank is below the hook that added it.
TEST_F(FrameLoop, HooksRunByRankThenInTheOrderAdded) {
  std::vector<std::string> order;
  engine.AddHook(FramePhase::Render, HookRank::Default, "late", [&] {
    order.push_back("late");
    static bool added = false;
    if (!added) {
      added = true;
      engine.AddHook(FramePhase::Render, HookRank::Network, "added", [&] { order.push_back("added"); });
    }
  });
  engine.AddHook(FramePhase::Render, HookRank::Capture, "capture-1", [&] { order.push_back("capture-1"); });
  engine.AddHook(FramePhase::Render, HookRank::Capture, "capture-2", [&] { order.push_back("capture-2"); });
  // Added last yet expected first: Window ranks before Capture, and Capture before Default.
  engine.AddHook(FramePhase::Render, HookRank::Window, "window", [&] { order.push_back("window"); });
  engine.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"window", "capture-1", "capture-2", "late"}));
  order.clear();
  engine.Step();
  EXPECT_EQ(order, (std::vector<std::string>{"added", "window", "capture-1", "capture-2", "late"}));
}

// End-of-frame tasks still see what was destroyed during the frame; it goes away after them.
TEST_F(FrameLoop, EndOfFrameTasksRunBeforeDestroyedObjectsGoAway) {
  SceneObject* runner = SceneObject::Create("runner");
  auto* r = runner->AddComponent<Tracer>();
  r->tag = "r";
  SceneObject* doomed = SceneObject::Create("doomed");
  auto* d = doomed->AddComponent<Tracer>();
  d->tag = "d";
  Ref<Tracer> handle(d);
  bool aliveAtEndOfFrame = false;
  struct Runner {
    static Task AtEnd(std::vector<std::string>& trace, Ref<Tracer>& watched, bool& alive) {
      co_await EndOfFrame();
      // A Ref tests false once its object is gone, so this samples whether the deferred destroy
      // has happened yet.
      alive = static_cast<bool>(watched);
      trace.push_back("task:eof");
    }
  };
  World::Current().tasks().Start(r, Runner::AtEnd(trace, handle, aliveAtEndOfFrame));
  // Destroyed before its first frame, "doomed" still starts and updates in the step, because
  // nothing is removed until the end.
  Object::Destroy(doomed);
  trace.clear();
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"r:start", "d:start", "r:update", "d:update", "r:late", "d:late", "task:eof",
                                             "d:disable", "d:destroy"}));
  EXPECT_TRUE(aliveAtEndOfFrame);
  EXPECT_FALSE(handle);
}

TEST_F(FrameLoop, ActivationPropagatesToChildrenAndDisabledBehavioursSkipUpdate) {
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c");
  child->transform()->SetParent(parent->transform(), false);
  auto* pc = parent->AddComponent<Tracer>();
  pc->tag = "p";
  auto* cc = child->AddComponent<Tracer>();
  cc->tag = "c";
  // Gets both Starts out of the way, so the later lists hold only enable, disable and update
  // events.
  engine.Step();
  trace.clear();
  // The callbacks run inside SetActive, the child before the parent when switching off and the
  // parent first when switching on. The child's own flag stays true, which is why it comes back
  // with the parent.
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(trace, (std::vector<std::string>{"c:disable", "p:disable"}));
  trace.clear();
  engine.Step();
  EXPECT_TRUE(trace.empty());
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"p:enable", "c:enable"}));
  trace.clear();
  cc->SetEnabled(false);
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"c:disable", "p:update", "p:late"}));
}

TEST_F(FrameLoop, StartWaitsUntilTheObjectIsActive) {
  SceneObject* o = SceneObject::Create("a");
  o->SetActive(false);
  o->AddComponent<Tracer>();
  engine.Step();
  // An inactive object still gets Awake when the component is added, but neither enable nor start;
  // those come with SetActive and the next step.
  EXPECT_EQ(trace, (std::vector<std::string>{"b:awake"}));
  trace.clear();
  o->SetActive(true);
  engine.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"b:enable", "b:start", "b:update", "b:late"}));
}

TEST_F(FrameLoop, DestroyingAParentTakesChildrenAndClearsHandles) {
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c");
  child->transform()->SetParent(parent->transform());
  Ref<SceneObject> pr(parent), cr(child);
  Ref<Transform> ct(child->transform());
  Object::DestroyImmediate(parent);
  EXPECT_TRUE(pr == nullptr);
  EXPECT_TRUE(cr == nullptr);
  EXPECT_TRUE(ct == nullptr);
  // The child is gone too and was not left behind as a new root.
  EXPECT_EQ(World::Current().activeScene().rootCount(), 0);
}

TEST_F(FrameLoop, ExceptionsInHooksAreContained) {
  struct Thrower : Behaviour {
    int updates = 0;
    void Update() override {
      // Counted before the throw, so 2 means the behaviour was called again after its first
      // exception.
      ++updates;
      throw std::runtime_error("boom");
    }
  };
  auto* t = SceneObject::Create("x")->AddComponent<Thrower>();
  engine.Step();
  engine.Step();
  EXPECT_EQ(t->updates, 2);
}

TEST_F(FrameLoop, FindByNamePathAndTagAndPersistentObjectsSurviveSceneChange) {
  SceneObject* root = SceneObject::Create("Root");
  SceneObject* a = SceneObject::Create("A");
  a->transform()->SetParent(root->transform());
  SceneObject* b = SceneObject::Create("B");
  b->transform()->SetParent(a->transform());
  b->SetTag("Player");
  SceneObject* keep = SceneObject::Create("Keep");
  World::Current().DontDestroyOnLoad(keep);
  EXPECT_EQ(SceneObject::Find("B"), b);
  EXPECT_EQ(SceneObject::Find("Root/A/B"), b);
  EXPECT_EQ(SceneObject::FindWithTag("Player"), b);
  // A path given to a transform starts below it, while SceneObject::Find starts at a root and also
  // takes a bare name from deeper down.
  EXPECT_EQ(root->transform()->Find("A/B"), b->transform());
  EXPECT_EQ(root->transform()->Find("B"), nullptr) << "Find looks at direct children at each level";
  a->SetActive(false);
  EXPECT_EQ(SceneObject::Find("B"), nullptr) << "inactive objects are not found";
  World::Current().LoadScene("Next");
  EXPECT_EQ(SceneObject::Find("Root"), nullptr);
  EXPECT_EQ(SceneObject::Find("Keep"), keep);
}

TEST_F(FrameLoop, TimeAdvancesByTheFixedStep) {
  for (int i = 0; i < 6; ++i) engine.Step();
  EXPECT_EQ(Time::frame(), 6);
  EXPECT_NEAR(Time::time(), 0.1, 1e-9);
  Time::SetTimeScale(0.5f);
  // Half of 1/60 s is 1/120 s, about 0.00833; the unscaled value stays at about 0.01667.
  engine.Step();
  EXPECT_NEAR(Time::frameTime(), 1.0 / 120.0, 1e-7);
  EXPECT_NEAR(Time::unscaledFrameTime(), 1.0 / 60.0, 1e-7);
  // The scale is static state, so it is put back for the tests that follow.
  Time::SetTimeScale(1);
}

}  // namespace
