// The native layer's backends: answers arrive as messages on later frames, never inside the call.
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/native/desktop_backend.h"
#include "engine/native/script_backend.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

using namespace engine;
using namespace engine::native;
using nlohmann::json;

// Keeps messages in order of arrival as handler name and text. Last needs at least one message and
// parses the text as JSON, so a plain text message has to be read from got directly.
struct Recorder : MessageProxy {
  std::vector<std::pair<std::string, std::string>> got;
  void OnMessage(const std::string& c, const std::string& m) override { got.emplace_back(c, m); }
  json Last() const { return json::parse(got.back().second); }
};

// The backend, the pending messages and the data folder are reached through static calls and
// outlive a test, so both SetUp and TearDown reset them. Each test works in its own temporary
// folder, and the earlier data folder is put back at the end.
class Native : public ::testing::Test {
 protected:
  void SetUp() override {
    previousData = Application::DataFolder();
    Application::SetDataFolder(dir.str());
    NativeLayer::ClearPending();
  }
  void TearDown() override {
    NativeLayer::SetBackend(nullptr);
    NativeLayer::ClearPending();
    Application::SetDataFolder(previousData);
  }
  // May be called again within a test to swap the backend. The same proxy is registered once more,
  // so messages already received stay in the list and keep counting.
  void Use(std::unique_ptr<Backend> b) {
    NativeLayer::SetBackend(std::move(b));
    NativeLayer::CreateObject("Delegate", proxy);
  }
  json Call(const std::string& method, Args args = {}) { return NativeLayer::CallStatic("Delegate", method, args); }
  // Steps until `n` messages have arrived, at most `frames` frames; the number of frames it took.
  int StepUntil(size_t n, int frames = 600) {
    // Here n is the total since the test began, not the number still to come. A step is taken
    // before the first check, so the smallest result is 1, and -1 means the messages did not
    // arrive in time.
    for (int i = 1; i <= frames; ++i) {
      engine.Step();
      if (proxy->got.size() >= n) return i;
    }
    return -1;
  }
  hearth::test::TempDir dir;
  std::string previousData;
  std::shared_ptr<Recorder> proxy = std::make_shared<Recorder>();
  // With a step of 1/50 s, a delay in seconds times 50 gives the frames to expect.
  Engine engine{EngineOptions{1.0 / 50.0, true}};
};

TEST_F(Native, DesktopAnswersAFrameLaterAsThePhoneWould) {
  Use(std::make_unique<DesktopBackend>());
  Call("login", {1});
  EXPECT_TRUE(proxy->got.empty());  // never inside the call
  ASSERT_EQ(StepUntil(1), 1);
  EXPECT_EQ(proxy->got[0].first, "OnAndroidMessage");
  json login = proxy->Last();
  EXPECT_EQ(login["cmd"], "login");
  EXPECT_EQ(login["code"], 0);
  EXPECT_EQ(login["loginType"], 1);
  const std::string user = login["userId"];

  // The guest id is the installation's: a new backend on the same data folder gives the same one.
  Use(std::make_unique<DesktopBackend>());
  Call("login", {1});
  StepUntil(2);
  EXPECT_EQ(proxy->Last()["userId"], user);

  // Cloud data round trip, then deletion.
  Call("uploadGameData", {"aGVsbG8=", user});
  StepUntil(3);
  EXPECT_EQ(proxy->Last()["code"], 0);
  Call("requestGameData", {user});
  StepUntil(4);
  EXPECT_EQ(proxy->Last()["data"], "aGVsbG8=");
  Call("deleteGameData", {user});
  // Both calls are made before any step, so two replies are due: 4 already received plus 2 makes
  // 6. The last one answers the request, which shows that the deletion took effect first.
  Call("requestGameData", {user});
  StepUntil(6);
  EXPECT_EQ(proxy->Last()["code"], 1);
  EXPECT_EQ(proxy->Last()["error"], "no game data");
}

TEST_F(Native, DesktopRefusesIdsThatLeaveTheFolderAndMethodsItLacks) {
  Use(std::make_unique<DesktopBackend>());
  for (const char* bad : {"../escape", "a/b", "", ".."}) {
    Call("uploadGameData", {"x", bad});
    // Waits for one message more than are already there, whichever id the loop has reached.
    StepUntil(proxy->got.size() + 1);
    EXPECT_EQ(proxy->Last()["code"], 1) << bad;
    EXPECT_EQ(proxy->Last()["error"], "invalid user id") << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "escape.txt"));
  // An unknown method or an argument of the wrong type throws from the call itself, unlike a
  // refused user id, which comes back as a reply with code 1.
  EXPECT_THROW(Call("noSuchMethod"), NativeError);
  EXPECT_THROW(Call("login", {"not a number"}), NativeError);
}

TEST_F(Native, RewardedAdsCompleteAfterTheirDelayOrFailBySetting) {
  DesktopSettings s;
  s.adDelay = 0.5;
  Use(std::make_unique<DesktopBackend>(s));
  // Readiness is the call's return value, so no message is added and the ad's result is still
  // message 1.
  EXPECT_EQ(Call("isRewardAdReady"), true);
  Call("playRewardAds");
  const int frames = StepUntil(1);
  // 0.5 s divided by 0.02 s is 25 frames, and the upper bound leaves one frame of slack. A timeout
  // gives -1 and fails here.
  EXPECT_GE(frames, 25);  // 0.5 s at 50 frames a second
  EXPECT_LE(frames, 26);
  EXPECT_EQ(proxy->Last()["rewarded"], true);

  s.adOutcome = "fail";
  s.adDelay = 0;
  // The changed settings go to a new backend, while the first ad's message remains, so the failure
  // is message 2.
  Use(std::make_unique<DesktopBackend>(s));
  Call("playRewardAds");
  StepUntil(2);
  EXPECT_EQ(proxy->Last()["code"], 1);
  s.adOutcome = "unavailable";
  Use(std::make_unique<DesktopBackend>(s));
  EXPECT_EQ(Call("isRewardAdReady"), false);
}

TEST_F(Native, LowMemoryReachesListenersAndComesBackAsAMessage) {
  Use(std::make_unique<DesktopBackend>());
  int calls = 0;
  // Listeners run inside RaiseLowMemory, before any step, while the message needs a frame. The
  // lambda holds a reference to a local, so it must be removed before the test returns.
  int id = NativeLayer::AddLowMemoryListener([&] { ++calls; });
  NativeLayer::RaiseLowMemory();
  EXPECT_EQ(calls, 1);
  StepUntil(1);
  EXPECT_EQ(proxy->Last()["cmd"], "onLowMemory");
  NativeLayer::RemoveLowMemoryListener(id);
  NativeLayer::RaiseLowMemory();
  EXPECT_EQ(calls, 1);
}

TEST_F(Native, AScriptPlaysTheNativeLayerAndTheDesktopAnswersTheRest) {
  const auto file = dir.path() / "native.lua";
  // The script returns a table of handlers keyed by method name. native.reply takes the message
  // text and a delay in seconds; native.send names the receiving command itself.
  hearth::test::WriteFile(file, R"(
    local calls = 0
    return {
      login = function(kind) native.reply('{"cmd":"login","code":1,"kind":' .. kind .. '}', 0.1) end,
      isRewardAdReady = function() return false end,
      getCommonConfigs = function() error("config service down") end,
      playRewardAds = function() calls = calls + 1; native.send("OtherCommand", "ignored") end,
    })");
  std::string error;
  auto b = ScriptBackend::Load(file.string(), error);
  ASSERT_TRUE(b) << error;
  Use(std::move(b));
  Call("login", {3});
  // The desktop backend with default settings answers true to this, so false shows that the
  // script's handler was used.
  EXPECT_EQ(Call("isRewardAdReady"), false);
  const int frames = StepUntil(1);
  // The script's 0.1 s delay is 5 frames of 0.02 s.
  EXPECT_GE(frames, 5);
  EXPECT_EQ(proxy->Last()["kind"], 3);
  EXPECT_EQ(proxy->Last()["code"], 1);
  // Not handled by the script: the desktop backend answers.
  Call("requestGameData", {"nobody"});
  StepUntil(2);
  EXPECT_EQ(proxy->Last()["cmd"], "requestGameData");
  // A handler that raises is logged and the game goes on.
  hearth::test::LogCapture log;
  EXPECT_EQ(Call("getCommonConfigs", {"android", "u"}), nullptr);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("config service down"), std::string::npos) << log.Errors()[0];
  Call("playRewardAds");
  StepUntil(3);
  // Read from got because the text "ignored" is not JSON and Last would throw on it.
  EXPECT_EQ(proxy->got.back().first, "OtherCommand");
  // An argument nested past what scripts can hold is one error line, not an escaped exception.
  nlohmann::json deep = 1;
  // Each pass wraps the value in one more array, ending with 300 levels around the number 1.
  for (int i = 0; i < 300; ++i) deep = nlohmann::json::array({deep});
  hearth::test::LogCapture deepLog;
  // The handler returns false whatever it is given, so null shows that the call failed instead of
  // returning the handler's answer.
  EXPECT_EQ(Call("isRewardAdReady", {deep}), nullptr);
  ASSERT_EQ(deepLog.Errors().size(), 1u);
  EXPECT_NE(deepLog.Errors()[0].find("deeper than"), std::string::npos) << deepLog.Errors()[0];
  EXPECT_EQ(Call("isRewardAdReady"), false) << "the script still answers";
}

TEST_F(Native, AScriptThatCannotRunIsAClearError) {
  struct Case {
    const char* text;
    const char* says;
  };
  // One case for each stage of loading: text that does not parse, a chunk that raises while it
  // runs, and a chunk that runs but returns something other than a table.
  const Case cases[] = {
      {"return {", "native script"},
      {"error('boom')", "boom"},
      {"return 42", "must return a table"},
  };
  for (const auto& c : cases) {
    const auto file = dir.path() / "bad.lua";
    hearth::test::WriteFile(file, c.text);
    std::string error;
    // A failed load returns an empty pointer and puts the reason in error, which is declared anew
    // for each case so that no earlier text can match.
    EXPECT_FALSE(ScriptBackend::Load(file.string(), error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(ScriptBackend::Load((dir.path() / "absent.lua").string(), error));
  EXPECT_NE(error.find("absent.lua"), std::string::npos) << error;
}

}  // namespace
