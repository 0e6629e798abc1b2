// The real-name pages on the sample template, pressed as a player would, against `hearth serve`'s
// real-name service: terms, identity form and its two fixed messages, the error tip, minors, success.
#include "host/boot/game_auth_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/prefs.h"
#include "engine/core/scene_object.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/net/http_client.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "host/boot/build_settings.h"
#include "host/boot/game_define.h"
#include "host/boot/game_entry.h"
#include "support/log_capture.h"
#include "support/serve_process.h"
#include "support/test_support.h"
#include "support/touch_input.h"

namespace {

using namespace engine;
using Game::GameAuthView;
namespace fs = std::filesystem;

// Taps screen points on the real-name pages, then checks which page is visible, what the tip says
// and whether the boot goes on. Each test gets its own folders and engine, and the checkUpdate
// hand-off is replaced by a counter, bootContinued. Tests that need an answer start a server
// process with Serve, which points the settings at it, and step frames until a page or the counter
// changes. The view, settings, prefs and quit flag are global, so the fixture clears or restores
// them around each test.
const fs::path kContent = fs::path(HEARTH_SOURCE_DIR) / "content" / "Resources";
const char* kValidNumber = "110101199003077774";  // Beijing, 1990-03-07, check character 4

// Screen points of the sample template at 1080 x 1920 (UI units are pixels there). The identity page is
// 960 x 900 centred, its confirm 500 x 140 standing 80 above its bottom edge: (540, 960 - 450 + 80).
// The terms and minor pages are 960 x 1100 centred, their two buttons 220 either side of the centre,
// 80 above the bottom: y = 960 - 550 + 80. The tip covers the whole screen; its box is 800 x 300.
constexpr float kIdConfirm[] = {540, 590};
// Accept is the right button, 540 + 220 = 760, and cancel the left, 540 - 220 = 320; both stand at
// y = 490.
constexpr float kPageAccept[] = {760, 490};
constexpr float kPageCancel[] = {320, 490};
constexpr float kOutsideTipBox[] = {540, 1700};

// Members are destroyed in reverse order, so the engine goes before the temporary folders it was
// pointed at.
class GameAuthPages : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kContent, package.path() / "Resources", fs::copy_options::recursive);
    Application::SetPackageFolder(package.str());
    Application::SetDataFolder(data.str());
    Application::ResetQuit();
    Prefs::DeleteAll();
    Screen::SetSize(1080, 1920);
    SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    ::GameEntry::links().checkUpdate = [this] { ++bootContinued; };
    // Taken before a test changes anything: Serve builds on this copy and TearDown restores it.
    savedSettings = Game::BuildSettings::Current();
    ASSERT_NE(Game::GameDefine::UICanvas(), nullptr);
  }
  void TearDown() override {
    // The view is static and would outlive this fixture's engine, so it is closed while the engine
    // still exists. It is already null after a passed check.
    if (GameAuthView::view) GameAuthView::view->Close();
    GameAuthView::view.reset();
    ::GameEntry::links() = {};
    Game::BuildSettings::Set(savedSettings);
    Application::ResetQuit();
    Prefs::DeleteAll();
  }
  // The extra frame without touches keeps one tap from running into the next.
  void Tap(const float (&at)[2]) {
    hearth::test::TapAt(engine, at[0], at[1]);
    Input::SetTouches({});
    engine.Step();
  }
  // Frames until `done`, waiting for network activity in between; false at the deadline.
  template <typename Pred>
  bool StepUntil(Pred done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    // The predicate can run twice per round, so it must have no side effects. The second call
    // skips the network wait when the frame just stepped has met the condition.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      engine.Step();
      if (!done()) net::HttpClient::WaitForActivity(5);
    }
    return true;
  }
  void Fill(const std::string& name, const std::string& number) {
    GameAuthView::view->inputName->SetText(name);
    GameAuthView::view->inputNumber->SetText(number);
  }
  // A page also counts as hidden when a parent is inactive or when the reference is empty.
  bool Shown(const Ref<SceneObject>& page) { return page.get() && page->activeInHierarchy(); }
  std::string TipText() {
    return GameAuthView::view->tipUI->transform()->Find("bg/text")->sceneObject()->GetComponent<Text>()->text();
  }
  // The caller keeps the returned pointer for as long as the service is needed. A failed start is
  // reported with EXPECT, because ASSERT cannot be used in a function that returns a value.
  std::unique_ptr<hearth::test::ServeProcess> Serve(std::vector<std::string> args, const std::string& faults = "") {
    fs::create_directories(serveRoot.path());
    auto server = std::make_unique<hearth::test::ServeProcess>(
        hearth::test::ServeProcess::Options{serveRoot.str(), "127.0.0.52", 0, faults, std::move(args)});
    EXPECT_TRUE(server->ok()) << server->error();
    // Starts from the saved settings, not the current ones, so nothing from an earlier call
    // carries over.
    auto s = savedSettings;
    s.realNameUrl = server->baseUrl() + "/realname";
    Game::BuildSettings::Set(s);
    return server;
  }
  hearth::test::TempDir package, data, serveRoot;
  Engine engine{EngineOptions{1.0 / 60.0, true}};
  Game::BuildSettings savedSettings;
  int bootContinued = 0;
};

// No server is started: input that got past the form would bring up a service error in the tip,
// not one of these fixed messages.
TEST_F(GameAuthPages, TermsLeadToTheFormWhoseBadInputStaysOnTheDevice) {
  GameAuthView::ShowProtocolView();
  ASSERT_NE(GameAuthView::view, nullptr);
  auto& v = *GameAuthView::view;
  engine.Step();
  EXPECT_TRUE(Shown(v.protocolUI));
  EXPECT_FALSE(Shown(v.idcardUI));
  Tap(kPageAccept);
  EXPECT_FALSE(Shown(v.protocolUI));
  EXPECT_TRUE(Shown(v.idcardUI));
  struct Case {
    const char* name;
    const char* number;
    const char* message;
  } cases[] = {
      {"张三", "110101199003077775", "您输入的身份证号码有误，请重试！"},  // the wrong check character
      {"张三", "", "您输入的身份证号码有误，请重试！"},
      {"  ", kValidNumber, "您输入的姓名不能为空，请重试！"},  // blank counts as empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Fill(c.name, c.number);
    Tap(kIdConfirm);
    ASSERT_TRUE(Shown(v.tipUI));
    EXPECT_EQ(TipText(), c.message);
    Tap(kOutsideTipBox);  // anywhere on the tip closes it
    EXPECT_FALSE(Shown(v.tipUI));
    EXPECT_TRUE(Shown(v.idcardUI));
  }
  EXPECT_EQ(bootContinued, 0);
  EXPECT_FALSE(Application::QuitRequested());
}

// A resolution failure is replaced by a fixed network message, while other text is shown
// unchanged.
TEST_F(GameAuthPages, TheTipSaysResolutionFailuresInPlainWords) {
  GameAuthView::ShowHintView("Could not resolve: Cannot resolve host name");
  EXPECT_EQ(TipText(), "网络连接失败，请检查您的网络是否畅通！");
  GameAuthView::ShowHintView("service busy");
  EXPECT_EQ(TipText(), "service busy");
}

TEST_F(GameAuthPages, CancelOnTermsOrMinorPageQuits) {
  GameAuthView::ShowProtocolView();
  engine.Step();
  Tap(kPageCancel);
  EXPECT_TRUE(Application::QuitRequested());
  // Without this reset the flag from the terms page would satisfy the last check, whatever the
  // minor page did.
  Application::ResetQuit();
  // Both pages have their cancel button at the same point, so the terms page is hidden before the
  // second tap.
  GameAuthView::view->protocolUI->SetActive(false);
  GameAuthView::ShowNonageHintView();
  engine.Step();
  Tap(kPageCancel);
  EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(GameAuthPages, APassedCheckStoresTheIdentityAndTheBootGoesOn) {
  auto server = Serve({});
  hearth::test::LogCapture log;
  GameAuthView::ShowIdCardView();
  engine.Step();
  Fill(" 张三 ", kValidNumber);
  Tap(kIdConfirm);
  // The wait is on the counter, not on a page, because success closes the view and leaves no page
  // to look at.
  ASSERT_TRUE(StepUntil([&] { return bootContinued > 0; }));
  EXPECT_EQ(GameAuthView::view, nullptr) << "the view closed";
  EXPECT_EQ(Prefs::GetString("GAME_AUTH_ID"), kValidNumber);
  EXPECT_EQ(Prefs::GetString("GAME_AUTH_NAME"), "张三") << "trimmed";
  bool closedLine = false;
  for (auto& [type, text] : log.lines()) closedLine |= text == "--> GameAuthView Close";
  EXPECT_TRUE(closedLine);
  // The log line comes from another process and may arrive after the client has its answer, so it
  // is waited for.
  EXPECT_TRUE(server->WaitForOutput("POST /realname -> 200"));
}

TEST_F(GameAuthPages, AMinorGoesToTheMinorPageAndBack) {
  // The fixed answer makes this a minor, not the number, whose birth date is 2000-01-01.
  auto server = Serve({"--realname-answer", R"({"code":1,"message":"未成年用户无法进入游戏"})"});
  GameAuthView::ShowIdCardView();
  auto& v = *GameAuthView::view;
  engine.Step();
  Fill("小明", "110101200001010010");
  Tap(kIdConfirm);
  // Checked right after the tap, before StepUntil runs the frames that bring the reply.
  EXPECT_FALSE(v.btnConfirm->interactable()) << "no second check while one is under way";
  ASSERT_TRUE(StepUntil([&] { return Shown(v.nonageUI); }));
  EXPECT_TRUE(v.btnConfirm->interactable());
  Tap(kPageAccept);
  EXPECT_FALSE(Shown(v.nonageUI));
  EXPECT_TRUE(Shown(v.idcardUI));
  EXPECT_EQ(bootContinued, 0);
  // A refused identity must not be stored, or it would look like a passed check.
  EXPECT_FALSE(Prefs::HasKey("GAME_AUTH_ID"));
}

TEST_F(GameAuthPages, AFailedOrMissingServiceShowsItsText) {
  struct Case {
    bool serve;
    const char* faults;
    const char* text;
  } cases[] = {
      {false, "", "real-name service not configured"},
      {true, R"({"/realname": {"status": 502}})", "real-name service answered 502"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::unique_ptr<hearth::test::ServeProcess> server;
    // The row without a server relies on the saved settings holding no service address.
    if (c.serve) server = Serve({}, c.faults);
    else Game::BuildSettings::Set(savedSettings);
    GameAuthView::ShowIdCardView();
    auto& v = *GameAuthView::view;
    engine.Step();
    Fill("张三", kValidNumber);
    Tap(kIdConfirm);
    // Both failures end at the tip, with the form still there after it closes, so the player can
    // try again.
    ASSERT_TRUE(StepUntil([&] { return Shown(v.tipUI); }));
    EXPECT_EQ(TipText(), c.text);
    Tap(kOutsideTipBox);
    EXPECT_TRUE(Shown(v.idcardUI));
    EXPECT_EQ(bootContinued, 0);
  }
}

}  // namespace
