// The splash and the popups on the sample content's real templates: the hand-off after the logo, the
// progress bar's worked numbers, taps on the start button and on two stacked popups, broken templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "host/boot/game_define.h"
#include "host/boot/hint_view.h"
#include "host/boot/update_view.h"
#include "host/script/lua_manager.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support/touch_input.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Runs the splash view and the popups frame by frame on a temporary copy of the templates, which
// lets a test overwrite or delete them. The fixture points the application at that copy and counts
// the view's two outgoing calls, the hand-off after the logo and the start of the game. A test
// creates a view, steps the engine until it has loaded or handed off, then inspects its objects or
// taps at screen coordinates. Links and popups are reached through static calls, so TearDown
// clears them after each test.
const fs::path kContent = fs::path(HEARTH_SOURCE_DIR) / "content" / "Resources";

// The newline after each entry keeps a searched fragment from matching across two log lines.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

class LauncherViews : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kContent, package.path() / "Resources", fs::copy_options::recursive);
    Application::SetPackageFolder(package.str());
    Screen::SetSize(1080, 1920);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    Game::UpdateView::links().afterLogo = [this] { ++handOffs; };
    Game::UpdateView::links().startLoadGame = [this] { ++starts; };
    // Views are parented under this canvas, so without it no later check would mean anything.
    ASSERT_NE(Game::GameDefine::UICanvas(), nullptr);
  }
  void TearDown() override {
    while (Game::HintView::IsOpen()) Game::HintView::Cancel();
    // The link callbacks capture the fixture and must not outlive it.
    Game::UpdateView::links() = {};
  }
  // Tests the condition before each step, so one that already holds costs no frame. It is
  // evaluated once more for the result, which makes a timeout return false; 600 frames of 1/60 s
  // are 10 s.
  template <typename Pred>
  bool StepUntil(Pred done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) engine.Step();
    return done();
  }
  // Ends with a frame without touches, so that no finger is carried over into the next tap.
  void Tap(float x, float y) {
    hearth::test::TapAt(engine, x, y);
    Input::SetTouches({});
    engine.Step();
  }
  // Corners 0 and 2 are diagonal, so the mean of their x values is the centre. The object must
  // have a UiRect as its transform, since the cast does not check it.
  static float WorldCentreX(SceneObject* go) {
    Vector3 c[4];
    static_cast<UiRect*>(go->transform())->GetWorldCorners(c);
    return (c[0].x + c[2].x) / 2;
  }
  // Declared before the engine and therefore destroyed after it: the folder exists for as long as
  // the engine does.
  hearth::test::TempDir package;
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  // Counters rather than flags, so that a second call shows up as 2.
  int handOffs = 0, starts = 0;
};

// A view with only a template path and an object name. All instances return the same name, which
// is how a second one finds the first one's object.
struct SplashRoot : Game::BaseView {
  std::string Path() const override { return "Splash/Splash"; }
  std::string Name() const override { return "Launcher"; }
};

TEST_F(LauncherViews, ASecondViewTakesOverTheObjectStillPresent) {
  auto first = Game::BaseView::CreateView<SplashRoot>();
  engine::SceneObject* built = first->UIObj();
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->transform()->parent(), Game::GameDefine::UICanvas()->transform());
  EXPECT_EQ(built->transform()->localPosition(), Vector3::zero);
  auto second = Game::BaseView::CreateView<SplashRoot>();
  EXPECT_EQ(second->UIObj(), built) << "found by name under the canvas, not built again";
  // Both views refer to one object, so hiding it through the second makes the first inactive too.
  second->Hide();
  EXPECT_FALSE(first->IsActive());
  // Read before Close, because the object is gone afterwards. Ids are compared rather than
  // addresses, since a new object could be placed at the old address.
  const int builtId = built->GetInstanceID();
  first->Close();
  // This frame lets the closed object go before UIObj looks for it again.
  engine.Step();
  engine::SceneObject* rebuilt = second->UIObj();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt->GetInstanceID(), builtId) << "the closed one is gone: a new one from the template";
  second->Close();
}

TEST_F(LauncherViews, TheHandOffWaitsForTheLogoEndAfterThePanelIsBuilt) {
  auto view = Game::BaseView::CreateView<Game::UpdateView>();
  ASSERT_TRUE(StepUntil([&] { return view->loaded(); }));
  ASSERT_NE(view->splashLoadingGo(), nullptr);
  ASSERT_NE(view->animGo(), nullptr) << "the logo is still playing";
  EXPECT_EQ(handOffs, 0);
  EXPECT_EQ(view->UIObj()->transform()->GetChild(0)->sceneObject(), view->splashLoadingGo()) << "the panel is drawn beneath";
  EXPECT_FALSE(view->StartBtn()->sceneObject()->activeSelf()) << "buttons hidden until the update flow is done";
  EXPECT_FALSE(view->GetGo("Frame/top/Logo_cn")->activeSelf());
  EXPECT_TRUE(view->GetGo("Frame/top/Logo_tc")->activeSelf());
  ASSERT_TRUE(StepUntil([&] { return handOffs > 0; })) << "the 2 s logo clip raises logo_end";
  EXPECT_EQ(view->animGo(), nullptr);
  // Half a second more, in which a repeated hand-off would be counted.
  for (int i = 0; i < 30; ++i) engine.Step();
  EXPECT_EQ(handOffs, 1) << "exactly once";
  view->Close();
}

// The hand-off needs both a finished logo and an existing panel, and whichever comes last triggers
// it. The previous test has the logo finish last, this one the panel.
TEST_F(LauncherViews, ALogoEndBeforeThePanelHandsOffWhenThePanelExists) {
  auto view = Game::BaseView::CreateView<Game::UpdateView>();
  // Stops at the first frame that has a logo, while the panel is still missing.
  ASSERT_TRUE(StepUntil([&] { return view->animGo() != nullptr; }));
  // Called directly in place of the clip's event, so the logo ends long before its 2 s are over.
  view->LogoAnimCompleted();
  EXPECT_EQ(handOffs, 0) << "no panel yet";
  ASSERT_TRUE(StepUntil([&] { return view->loaded(); }));
  EXPECT_EQ(handOffs, 1);
  EXPECT_EQ(view->animGo(), nullptr);
  // 150 frames are 2.5 s, longer than the 2 s clip.
  for (int i = 0; i < 150; ++i) engine.Step();  // past the clip's own end: the logo is gone already
  EXPECT_EQ(handOffs, 1);
  view->Close();
}

TEST_F(LauncherViews, ProgressMovesFillAndHandleAlongTheBar) {
  auto view = Game::BaseView::CreateView<Game::UpdateView>();
  ASSERT_TRUE(StepUntil([&] { return view->loaded(); }));
  view->StartHotUpdate();
  engine.Step();
  // The bar is 900 wide with 20 inset on each side: the fill spans 860, the handle starts at its left.
  EXPECT_FLOAT_EQ(view->HandleMoveX(), 860);
  EXPECT_FLOAT_EQ(view->HandleStartX(), -430);
  // The handle's x is its start plus the percentage of the travel: -430 + 860 * 0.5 = 0 here, and
  // -430 + 860 = 430 at 100 below.
  view->SetProgress(50);
  engine.Step();
  EXPECT_FLOAT_EQ(view->FillImg()->fillAmount(), 0.5f);
  EXPECT_FLOAT_EQ(view->Handle()->transform()->localPosition().x, 0);
  EXPECT_NEAR(WorldCentreX(view->Handle()), 540, 0.01) << "half-way is the screen's centre";
  // The view itself has installed this link; a call through it must move the handle just as
  // SetProgress does.
  ASSERT_TRUE(Common::Utils::LuaManager::links().splashProgress);
  Common::Utils::LuaManager::links().splashProgress(100);  // the script host's hand-off
  EXPECT_FLOAT_EQ(view->Handle()->transform()->localPosition().x, 430);
  view->SetProgressText("12%");
  view->Reset();
  EXPECT_FLOAT_EQ(view->FillImg()->fillAmount(), 0);
  EXPECT_FLOAT_EQ(view->Handle()->transform()->localPosition().x, 430) << "Reset leaves the handle";
  // Hiding drops the bound parts, so FillImg returns null and the setters that follow have nothing
  // to write to.
  view->Hide();
  EXPECT_EQ(view->FillImg(), nullptr);
  view->SetProgress(10);  // harmless after Hide
  view->SetStatusText("x");
  view->Close();
  // Released here and not at the end of the scope, so that the check below sees the link after the
  // view is gone.
  view.reset();
  EXPECT_FALSE(Common::Utils::LuaManager::links().splashProgress) << "a gone view leaves no hand-off behind";
}

TEST_F(LauncherViews, TappingTheStartButtonStartsTheGameOnce) {
  // The button is 500 x 160 reference units centred 360 above the bottom (y 280..440); the scaler matches
  // the width, so a screen w wide scales by w / 1080 and the button's screen box scales with it.
  struct Case {
    int width, height;
    // Touch y counts up from the bottom of the screen: 360 * 2/3 = 240 on the second screen and
    // 360 * 1.0833 = 390 on the third.
    float hit[2];   // the button's centre: (w / 2, 360 s)
    // The misses lie only 10, 6.7 and 8.3 pixels below the edge, so a slightly wrong scale would
    // already turn one into a hit.
    float miss[2];  // just below its bottom edge 280 s
  } cases[] = {
      {1080, 1920, {540, 360}, {540, 270}},
      {720, 1280, {360, 240}, {360, 180}},     // s = 2/3: bottom edge 186.7
      {1170, 2532, {585, 390}, {585, 295}},    // s = 1.0833: bottom edge 303.3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Screen::SetSize(c.width, c.height);
    // All cases share one fixture, so the counts of the previous case have to go.
    starts = handOffs = 0;
    auto view = Game::BaseView::CreateView<Game::UpdateView>();
    ASSERT_TRUE(StepUntil([&] { return view->loaded() && handOffs == 1; }));
    view->ShowLoadGameView();
    engine.Step();
    // The miss has to come first: a hit hides the button, and a miss after that would prove
    // nothing.
    Tap(c.miss[0], c.miss[1]);
    EXPECT_EQ(starts, 0);
    Tap(c.hit[0], c.hit[1]);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(view->StartBtn()->sceneObject()->activeSelf());
    EXPECT_TRUE(view->LoadingRect()->activeSelf());
    Tap(c.hit[0], c.hit[1]);
    EXPECT_EQ(starts, 1) << "the hidden button takes no second tap";
    view->Close();
    // Lets the closed object go before the next case creates a view of the same name.
    engine.Step();
  }
}

TEST_F(LauncherViews, TwoPopupsShareOneQueueAndCloseOneAtATime) {
  std::vector<int> ran;
  const int first = Game::HintView::Show("first", [&] { ran.push_back(1); });
  const int second = Game::HintView::Show("second", [&] { ran.push_back(2); }, [&] { ran.push_back(-2); });
  // A Ref reads as null once its object is destroyed, which the checks after the tap rely on.
  Ref<SceneObject> firstObj(Game::HintView::ViewOf(first)->UIObj());
  Ref<SceneObject> secondObj(Game::HintView::ViewOf(second)->UIObj());
  ASSERT_NE(firstObj.get(), secondObj.get()) << "each popup has its own object";
  EXPECT_EQ(Game::HintView::ViewOf(second)->txtContent()->text(), "second");
  EXPECT_FALSE(Game::HintView::ViewOf(first)->btnCancel()->sceneObject()->activeSelf()) << "no cancel action, no cancel button";
  EXPECT_TRUE(Game::HintView::ViewOf(second)->btnCancel()->sceneObject()->activeSelf());
  engine.Step();
  // The panel's bottom edge is at 960 - 320 = 640, so the button row is at 640 + 110 = 750, and
  // the button is 200 right of the centre, at x 740. The screen has the reference width, so no
  // scaling applies.
  Tap(540 + 200, 960 - 320 + 40 + 70);  // YesBtn of the front popup: panel 900 x 640 centred, bottom row 110 up
  EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "first in, first out";
  EXPECT_EQ(Game::HintView::openCount(), 1);
  EXPECT_EQ(secondObj.get(), nullptr) << "the pressed popup's object is gone";
  ASSERT_NE(firstObj.get(), nullptr);
  EXPECT_FALSE(firstObj->destroyRequested());
  EXPECT_EQ(Game::HintView::ViewOf(second), nullptr);
  // Id 0 names no particular popup; with one left it resolves to that one.
  EXPECT_EQ(Game::HintView::ViewOf(0), Game::HintView::ViewOf(first));
}

// Broken templates: each names what is wrong in one error line, the splash stays usable, and the
// boot goes on past the logo whenever the logo can still end.
TEST_F(LauncherViews, BrokenTemplatesAreNamedAndTheSplashKeepsWorking) {
  const fs::path res = package.path() / "Resources/Splash";
  // Parses a template of the temporary copy, lets `change` alter the JSON in place and writes it
  // back, so a case damages one spot and leaves the rest valid.
  auto edit = [&](const char* file, auto change) {
    auto j = nlohmann::json::parse(hearth::test::ReadFile(res / file));
    change(j);
    hearth::test::WriteFile(res / file, j.dump());
  };
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    // Fragments, each of which must occur somewhere in the joined error lines; further errors do
    // not fail the case.
    std::vector<std::string> errors;
    // It is 1 where a panel gets built and the logo ends or cannot be built at all. It is 0 where
    // the panel itself fails (unknown type, bad value) or where the logo's end event finds no
    // method to call.
    int handOffs;  // after the loading and the logo's 2 s
  } cases[] = {
      {"panel without children",
       [&] { hearth::test::WriteFile(res / "SplashLoading.json", R"({"name": "Bare", "transform": {"kind": "UiRect"}})"); },
       {"UpdateView: the splash has no \"Fill\"", "Loading/bottom/SplashBar/Fill Area/Handle"}, 1},
      {"unknown component type",
       [&] { edit("SplashLoading.json", [](auto& j) { j["children"][0]["components"].push_back({{"type", "Engine.UI.Nope"}}); }); },
       {"the splash template \"Splash/SplashLoading\" cannot be built: template.children[0].components[",
        "unknown component type \"Engine.UI.Nope\""}, 0},
      {"bad value",
       [&] { edit("SplashLoading.json", [](auto& j) { j["children"][0]["transform"]["sizeDelta"] = "wide"; }); },
       {"template.children[0].transform: field \"sizeDelta\""}, 0},
      {"font that cannot be read",
       [&] {
         hearth::test::WriteFile(package.path() / "broken.ttf", "this is not a font");
         // Only the font of the hint text is replaced. The panel is still built, so the hand-off
         // takes place.
         edit("SplashLoading.json", [&](auto& j) {
           for (auto& child : j["children"])
             if (child["name"] == "TxtHint")
               for (auto& comp : child["components"])
                 if (comp["type"] == "Engine.UI.Text") comp["fields"]["font"] = (package.path() / "broken.ttf").string();
         });
       },
       {"not a font"}, 1},
      {"logo that cannot be built",
       [&] { hearth::test::WriteFile(res / "Logo_anim.json", "{ not json"); },
       {"the splash template \"Splash/Logo_anim\" cannot be built"}, 1},
      {"logo event naming a missing method",
       [&] { edit("Logo_anim.json", [](auto& j) {
           for (auto& c : j["components"])
             if (c.contains("fields") && c["fields"].contains("clips"))
               for (auto& clip : c["fields"]["clips"])
                 for (auto& e : clip["events"]) e["functionName"] = "Evnet2XX";
         }); },
       {"no component has a method named 'Evnet2XX'"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the templates first, so that the damage of one case does not reach the next.
    fs::remove_all(res);
    fs::copy(kContent / "Splash", res, fs::copy_options::recursive);
    c.breakIt();
    handOffs = 0;
    // Has to exist before the view is created, because the errors are logged while the view loads.
    hearth::test::LogCapture log;
    auto view = Game::BaseView::CreateView<Game::UpdateView>();
    // Loading must also finish when a template fails; otherwise the boot would wait forever.
    ASSERT_TRUE(StepUntil([&] { return view->loaded(); }));
    for (int i = 0; i < 150; ++i) engine.Step();
    const std::string errors = Joined(log.Errors());
    for (const auto& e : c.errors) EXPECT_NE(errors.find(e), std::string::npos) << e << " in " << errors;
    EXPECT_EQ(handOffs, c.handOffs);
    view->SetProgress(50);  // harmless whatever is bound
    view->ShowLoadGameView();
    view->SetStatusText("still here");
    view->Close();
    engine.Step();
  }
}

TEST_F(LauncherViews, APopupThatCannotBeBuiltStillQueuesItsAction) {
  hearth::test::WriteFile(package.path() / "Resources/Splash/PopChooseUI.json", "{ not json");
  hearth::test::LogCapture log;
  bool ran = false;
  // Show tries to build the popup at once, so the error can be read without stepping a frame.
  Game::HintView::Show("broken", [&] { ran = true; });
  const std::string errors = Joined(log.Errors());
  EXPECT_NE(errors.find("HintView: the view template \"Splash/PopChooseUI\" cannot be built"), std::string::npos) << errors;
  Game::HintView::Confirm();
  EXPECT_TRUE(ran) << "the queue works without a popup object";
}

}  // namespace
