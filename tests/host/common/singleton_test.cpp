// Plain and component singletons, the scheduler, and the start-up task of the entry component.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "host/common/coroutine_controller.h"
#include "host/common/game_define.h"
#include "host/boot/game_entry.h"
#include "host/common/game_scheduler.h"
#include "host/common/singleton.h"

namespace Sample {
struct Manager : Common::Template::Singleton<Manager> {
  int inits = 0;
  void Init() override {
    ++inits;
    // Not reachable through Instance while Init runs.
    reachableDuringInit = false;
  }
  static inline bool reachableDuringInit = true;
};
}  // namespace Sample

namespace {

using namespace engine;

TEST(Singleton, CreatedOnceAndSecondConstructionThrows) {
  Sample::Manager::Release();
  auto a = Sample::Manager::Instance();
  auto b = Sample::Manager::Instance();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->inits, 1);
  try {
    Sample::Manager extra;
    FAIL() << "a second construction must throw";
  } catch (const Common::Template::SingletonException& e) {
    EXPECT_STREQ(e.what(), "ThisSample.ManagerSingleton Instance is not null !!!!!");
  }
  Sample::Manager::Release();
}

class ComponentA : public Common::Template::UGlobalSingleton<ComponentA> {
 public:
  int inits = 0;
  void Init() override { ++inits; }
};
class ComponentB : public Common::Template::UGlobalSingleton<ComponentB> {};

TEST(GlobalSingleton, SharedObjectReplacementAfterDestroyAndQuit) {
  Engine e{EngineOptions{1.0 / 60, true}};
  ComponentA* a = ComponentA::Instance();
  EXPECT_EQ(a->inits, 1) << "Init runs when the component is added";
  EXPECT_EQ(ComponentA::Instance(), a);
  ComponentB* b = ComponentB::Instance();
  EXPECT_EQ(a->sceneObject(), b->sceneObject());
  EXPECT_EQ(a->sceneObject()->name(), "UGlobalSceneObject");
  EXPECT_EQ(a->sceneObject()->scene(), &World::Current().persistentScene());
  World::Current().LoadScene("other");
  EXPECT_EQ(ComponentA::Instance(), a) << "kept across scene changes";
  Object::DestroyImmediate(a);
  EXPECT_TRUE(ComponentA::IsNull());
  ComponentA* again = ComponentA::Instance();
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(again->sceneObject(), b->sceneObject());
  e.NotifyQuit();
  EXPECT_TRUE(ComponentA::IsNull()) << "the slot is cleared when the application quits";
}

TEST(GameScheduler, DrivesTheResourceManagerOnlyOnceInitialised) {
  Engine e{EngineOptions{1.0 / 60, true}};
  int updates = 0, resets = 0, deviceInits = 0;
  auto& links = Game::GameScheduler::links();
  links.deviceInit = [&] { ++deviceInits; };
  links.resourcesUpdate = [&] { ++updates; };
  links.resourcesReset = [&] { ++resets; };
  Game::GameScheduler* s = Game::GameScheduler::Instance();
  EXPECT_TRUE(s->Initialize);
  EXPECT_EQ(deviceInits, 1);
  e.Step();
  e.Step();
  EXPECT_EQ(updates, 2);
  s->Initialize = false;
  e.Step();
  EXPECT_EQ(updates, 2);
  Object::DestroyImmediate(s);
  EXPECT_EQ(resets, 1);
  links = {};
}

struct ScreenCase {
  int w, h;
  Rect safe;
  Vector2 anchorMin, anchorMax;
};

TEST(GameEntry, FixScreenMatchingKeepsTheBottomAtTheScreenEdge) {
  Engine e;
  const ScreenCase cases[] = {
      {1080, 1920, {0, 0, 1080, 1920}, {0, 0}, {1, 1}},
      {1080, 2400, {0, 80, 1080, 2240}, {0, 0}, {1, (80.f + 2240.f) / 2400.f}},
      {2400, 1080, {100, 0, 2200, 1080}, {100.f / 2400, 0}, {2300.f / 2400, 1}},
  };
  for (const auto& c : cases) {
    Screen::SetSize(c.w, c.h);
    Screen::SetSafeArea(c.safe);
    SceneObject* o = SceneObject::Create("NotchFit");
    auto* rect = o->AddComponent<UiRect>();
    GameEntry::FixScreenMatching(rect);
    EXPECT_EQ(rect->anchorMin(), c.anchorMin);
    EXPECT_EQ(rect->anchorMax(), c.anchorMax);
    EXPECT_EQ(GameEntry::notchFitRect.get(), rect);
  }
  Screen::SetSize(1080, 1920);
  Screen::ClearSafeArea();
}

TEST(GameEntry, MatchesWidthBelowRatioPoint57) {
  Engine e;
  struct Case {
    int w, h;
    float match;
  };
  const Case cases[] = {{1080, 1920, 0}, {1536, 2048, 1}, {570, 1000, 1}, {569, 1000, 0}};
  SceneObject* canvas = SceneObject::Create("UICanvas");
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  for (const auto& c : cases) {
    Screen::SetSize(c.w, c.h);
    GameEntry::AdjustMatchWidthOrHeight(canvas);
    EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
  }
  Screen::SetSize(1080, 1920);
}

TEST(GameEntry, StartUpFitsTheCanvasAndAppliesTheDebugSwitch) {
  Application::SetPackageFolder(HEARTH_FIXTURES "/package");
  Game::GameDefine::Reset();
  Engine e{EngineOptions{1.0 / 60, true}};
  Screen::SetSize(1080, 2400);
  Screen::SetSafeArea(Rect{0, 0, 1080, 2300});
  bool launched = false;
  GameEntry::links().createLauncher = [&] {
    launched = true;
    return true;
  };
  SceneObject::Create("entry")->AddComponent<GameEntry>();
  e.Step();
  SceneObject* canvas = SceneObject::Find("UICanvas");
  ASSERT_NE(canvas, nullptr) << "the canvas comes from the built-in template";
  EXPECT_TRUE(Screen::neverSleep());
  ASSERT_TRUE(GameEntry::fullScreenRect);
  EXPECT_EQ(GameEntry::fullScreenRect->sceneObject()->name(), "UIContent");
  ASSERT_TRUE(GameEntry::notchFitRect);
  EXPECT_NEAR(GameEntry::notchFitRect->anchorMax().y, 2300.f / 2400.f, 1e-6);
  EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight, 0.f);
  EXPECT_FALSE(launched) << "the launcher comes in the second step";
  e.Step();
  EXPECT_TRUE(launched);
  // The fixture's version file has the debug switch off: only errors pass.
  EXPECT_EQ(Log::Filter(), LogType::Error);
  EXPECT_FALSE(Log::Passes(LogType::Warning));
  EXPECT_TRUE(Log::Passes(LogType::Error));
  Log::SetFilter(LogType::Log);
  GameEntry::links() = {};
  Screen::SetSize(1080, 1920);
  Screen::ClearSafeArea();
  Game::GameDefine::Reset();
}

TEST(CoroutineController, RunsTasksOnThePersistentObject) {
  Engine e{EngineOptions{1.0 / 60, true}};
  int steps = 0;
  struct T {
    static Task Count(int& n) {
      for (int i = 0; i < 3; ++i) {
        ++n;
        co_await NextFrame();
      }
    }
  };
  TaskHandle h = Common::Utils::CoroutineController::Start(T::Count(steps));
  World::Current().LoadScene("next");
  for (int i = 0; i < 4; ++i) e.Step();
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(h.IsDone());
}

}  // namespace
