// Device facts that need no phone, the real-name check against a real-name service on loopback, the
// device layer's native calls and messages, and the SDK manager's routing into analytics.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <functional>
#include <limits>

#include "engine/analytics/analytics_client.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/native/native_layer.h"
#include "host/common/build_settings.h"
#include "host/platform/android_wapper.h"
#include "host/platform/device_base.h"
#include "host/platform/device_util.h"
#include "host/platform/sdk_manager.h"
#include "host/platform/shu_shu.h"
#include "host/platform/vanu.h"
#include "host/script/lua_manager.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "support/loopback_http_server.h"
#include "support/pump_until.h"

namespace {

using Game::Plat::DeviceBase;

// Drives the host's platform code through its public calls and checks what comes out at the far
// end: a URL, a callback, a recorded native call, a script event or a queued analytics record.
// Most of what it touches is global, so the fixtures save build settings, install a recording
// native backend and undo both afterwards. DeviceLayer puts the backend in place before the device
// is created and then hooks the script dispatcher. SdkRouting builds on it and starts analytics
// last, reading new records out of the client's queue. Tests therefore empty the recorded calls,
// events or queue before the step they measure.
TEST(DeviceBase, SoftKeyboardHeightIn32BitArithmetic) {
  struct Case {
    float area;
    int display, render, want;
  };
  // Multiplication has to come before the division: 2400 / 1920 in whole numbers is 1 and would
  // give 600 instead of 750. The last row is 10000000000 minus twice 4294967296, which leaves
  // 1410065408. Casting infinity to int is undefined in C++, so that row pins one definite result.
  const Case cases[] = {
      {0, 1920, 1920, 0},                                   // hidden
      {600.9f, 2400, 1920, 750},                            // toward zero, then 600 × 2400 / 1920
      {-10.5f, 1920, 960, -20},                             // toward zero for negatives too
      {std::numeric_limits<float>::infinity(), 1, 1, std::numeric_limits<int>::min()},
      {100000, 100000, 1, 1410065408},                      // 10^10 wraps in 32 bits
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeviceBase::SoftKeyboardHeight(c.area, c.display, c.render), c.want) << c.area << " " << c.display;
}

TEST(DeviceBase, TheGroupKeyCannotChangeWhereTheLinkGoes) {
  EXPECT_EQ(DeviceBase::QQGroupUrl("AbC-12_x"), "https://qm.qq.com/cgi-bin/qm/qr?k=AbC-12_x&jump_from=webapi");
  // The key is percent-encoded: & becomes %26, = becomes %3D, # becomes %23 and / becomes %2F.
  // Left as they are, & would start a second jump_from parameter and # would turn the rest of the
  // link into a fragment. Letters, digits, - and _ pass unchanged, as the first key shows.
  EXPECT_EQ(DeviceBase::QQGroupUrl("a&jump_from=evil#/x"),
            "https://qm.qq.com/cgi-bin/qm/qr?k=a%26jump_from%3Devil%23%2Fx&jump_from=webapi");
}

class RealName : public ::testing::Test {
 protected:
  void SetUp() override { saved = Game::BuildSettings::Current(); }
  // Build settings are global, so the loopback address must not outlive the test.
  void TearDown() override { Game::BuildSettings::Set(saved); }
  // Starts from the saved settings, not the current ones, so a timeout from an earlier call does
  // not carry over: leaving it out gives 15 again.
  void UseService(const std::string& url, int timeout = 15) {
    auto s = saved;
    s.realNameUrl = url;
    s.realNameTimeout = timeout;
    Game::BuildSettings::Set(s);
  }
  // Returns every answer the callback delivered, so a caller that checks for size 1 proves both
  // that an answer came and that it came once. If none comes within 20 seconds the list is empty
  // and that check fails.
  std::vector<std::pair<bool, std::string>> Ask(const std::string& number) {
    std::vector<std::pair<bool, std::string>> answers;
    Game::SDK::Vanu::GameAuth("张三", number, [&](bool ok, std::string text) { answers.emplace_back(ok, text); });
    hearth::test::PumpUntil([&] { return !answers.empty(); }, std::chrono::seconds(20));
    // Nothing more arrives once answered.
    for (int i = 0; i < 20; ++i) engine::net::HttpClient::Pump();
    return answers;
  }
  Game::BuildSettings saved;
};

TEST_F(RealName, TheServiceAnswersExactlyOnceForEachOutcome) {
  hearth::test::LoopbackHttpServer server("127.0.0.32");
  std::string lastBody;
  // The id number alone picks the reply: code 0 accepts, code 1 refuses with a text, "slow" sleeps
  // for five seconds, and anything else, such as "broken", gets status 500 without a body.
  server.server().Post("/auth", [&](const httplib::Request& req, httplib::Response& res) {
    lastBody = req.body;
    const std::string id = nlohmann::json::parse(req.body).value("idNumber", "");
    if (id == "adult") res.set_content(R"({"code":0,"message":"ok"})", "application/json");
    else if (id == "minor") res.set_content(R"({"code":1,"message":"未成年用户"})", "application/json");
    else if (id == "slow") server.SleepFor(std::chrono::seconds(5));
    else res.status = 500;
  });
  ASSERT_TRUE(server.Start());
  UseService(server.baseUrl() + "/auth");
  auto a = Ask("adult");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_TRUE(a[0].first);
  // Has to be read before the next Ask, whose request overwrites lastBody.
  EXPECT_EQ(nlohmann::json::parse(lastBody)["name"], "张三");
  auto m = Ask("minor");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0].first);
  // A refusal hands on the service's own message unchanged, while the 500 below has no message and
  // gets a text built from the status.
  EXPECT_EQ(m[0].second, "未成年用户");
  auto e = Ask("broken");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_FALSE(e[0].first);
  EXPECT_EQ(e[0].second, "real-name service answered 500");
  // Only the timeout changes. A limit of 1 runs out before the handler's sleep ends, so the answer
  // comes from the client and not from the service.
  UseService(server.baseUrl() + "/auth", 1);
  auto t = Ask("slow");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FALSE(t[0].first);
  // Just a non-empty reason is required, since the wording of a timeout is not fixed here.
  EXPECT_FALSE(t[0].second.empty());
}

TEST_F(RealName, WithoutAServiceItFailsAndSaysSo) {
  UseService("");
  // No server runs in this test, so the client itself has to answer, still through the callback
  // and still once.
  auto a = Ask("110101199003070011");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_FALSE(a[0].first);
  EXPECT_EQ(a[0].second, "real-name service not configured");
}

}  // namespace

namespace {

// A native layer that only records what it is asked; it never answers.
struct RecordingBackend : engine::native::Backend {
  // One recorded call. The first string given to CallStatic is not kept, so tests can check the
  // method and its arguments but not that string.
  struct Call {
    std::string method;
    engine::native::Args args;
  };
  // Borrowed from the fixture. The native layer owns the backend, so the fixture has to take the
  // backend out before this vector is destroyed.
  std::vector<Call>* calls;
  explicit RecordingBackend(std::vector<Call>* c) : calls(c) {}
  const char* name() const override { return "recording"; }
  void Init(const std::string&, std::shared_ptr<engine::native::MessageProxy> p) override { proxy = std::move(p); }
  engine::native::Value CallStatic(const std::string&, const std::string& method, const engine::native::Args& args) override {
    calls->push_back({method, args});
    return nullptr;
  }
  // Static because the fixture gives the backend away in SetBackend and keeps no pointer to it. It
  // outlives the backend, so TearDown resets it.
  static inline std::shared_ptr<engine::native::MessageProxy> proxy;
};

// The device layer on a recording native layer, with the scripts' dispatcher recording every event.
class DeviceLayer : public ::testing::Test {
 protected:
  // The order matters: the backend must be in place before DeviceUtil::Init, or the proxy would go
  // to another backend, and Reset comes first so that Init starts without a device from an earlier
  // test.
  void SetUp() override {
    engine::native::NativeLayer::SetBackend(std::make_unique<RecordingBackend>(&calls));
    Game::Plat::DeviceUtil::Reset();
    Game::Plat::DeviceUtil::Init();  // creates the Android device, which hands the layer its proxy
    // Calls made while the device was being created are not part of any test.
    calls.clear();
    host = Common::Utils::LuaManager::Instance();
    host->InitLuaEnv();
    L = host->LuaEnv()->state();
    // Each argument is put in brackets so that an empty string still shows: an event E with one
    // empty argument reads "E []". Counting with select('#') keeps nil arguments, and the extra
    // parentheses cut select's result down to one value.
    ASSERT_EQ(luaL_dostring(L, R"(
      events = {}
      Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(name, ...)
        local values = { name }
        for i = 1, select('#', ...) do values[#values + 1] = '[' .. tostring((select(i, ...))) .. ']' end
        events[#events + 1] = table.concat(values, ' ')
      end))"), LUA_OK) << lua_tostring(L, -1);
  }
  // The device goes before the backend it talks to. Analytics is shut down here as well, for the
  // derived fixture, and the static dynamic-property provider is dropped so that the next test
  // starts without one.
  void TearDown() override {
    Game::Plat::DeviceUtil::Reset();
    RecordingBackend::proxy.reset();
    engine::native::NativeLayer::SetBackend(nullptr);
    engine::analytics::AnalyticsClient::Shutdown();
    Game::SDK::ShuShu::s_dynamicProperty.reset();
  }
  // The script events so far, one per line, and forgets them.
  std::string Events() {
    luaL_dostring(L, "local s = table.concat(events, '\\n') events = {} return s");
    // The text is copied before the pop, because Lua guarantees the pointer only while the value
    // is on the stack.
    std::string s = lua_tostring(L, -1);
    lua_pop(L, 1);
    return s;
  }
  std::vector<RecordingBackend::Call> calls;
  engine::Engine engine{engine::EngineOptions{1.0 / 60.0, true}};
  Common::Utils::LuaManager* host = nullptr;
  // Borrowed from the Lua manager's environment, so the fixture does not close it.
  lua_State* L = nullptr;
};

TEST_F(DeviceLayer, NativeCallsPassTheirArgumentsUnchanged) {
  using Game::Plat::DeviceUtil;
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* method;  // null: the native layer is not called
    nlohmann::json args;
  };
  // Bytes travel as base64: 68 69 00 ff becomes "aGkA/w==" and "a" becomes "YQ==". The explicit
  // length 4 keeps the zero byte from ending the string. A missing user arrives as JSON null,
  // whereas a missing method name means no call at all.
  const Case cases[] = {
      {"InvokeNativeMethod without a name", [] { DeviceUtil::InvokeNativeMethod(std::nullopt, {1, "x"}); }, nullptr, {}},
      {"InvokeNativeMethod with a name",
       [] { DeviceUtil::InvokeNativeMethod("openShop", {7, "two", true, nullptr, 2.5}); }, "openShop",
       nlohmann::json::array({7, "two", true, nullptr, 2.5})},
      {"InvokeNativeMethod without arguments", [] { DeviceUtil::InvokeNativeMethod("ping", {}); }, "ping",
       nlohmann::json::array()},
      {"UploadGameData of no bytes", [] { DeviceUtil::UploadGameData("", "u1"); }, "uploadGameData",
       nlohmann::json::array({"", "u1"})},
      {"UploadGameData of bytes", [] { DeviceUtil::UploadGameData(std::string("hi\0\xff", 4), "u2"); }, "uploadGameData",
       nlohmann::json::array({"aGkA/w==", "u2"})},
      {"UploadGameData without a user", [] { DeviceUtil::UploadGameData("a", std::nullopt); }, "uploadGameData",
       nlohmann::json::array({"YQ==", nullptr})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    c.call();
    // Leaves the row before calls[0] is read, since there is no call to look at.
    if (!c.method) {
      EXPECT_TRUE(calls.empty());
      continue;
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, c.method);
    EXPECT_EQ(nlohmann::json(calls[0].args), c.args);
  }
}

TEST_F(DeviceLayer, OnlyTheExactMessageCommandReachesTheScripts) {
  ASSERT_TRUE(RecordingBackend::proxy);
  // The command is matched exactly, so a different case or a trailing space drops the message. An
  // empty events text means that nothing was dispatched, which differs from "[]", an event with an
  // empty message.
  struct Case {
    const char* command;
    const char* message;
    const char* events;
  } cases[] = {
      {"OnAndroidMessage", "{\"cmd\":\"login\"}", "FS_ON_ANDROID_MSG [{\"cmd\":\"login\"}]"},
      {"OnAndroidMessage", "", "FS_ON_ANDROID_MSG []"},
      {"onAndroidMessage", "x", ""},
      {"ONANDROIDMESSAGE", "x", ""},
      {"OnAndroidMessage ", "x", ""},
      {"OnIOSMessage", "x", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    hearth::test::LogCapture log;
    RecordingBackend::proxy->OnMessage(c.command, c.message);
    // No frame runs between the two lines, so the event has to be dispatched inside OnMessage.
    EXPECT_EQ(Events(), c.events);
    EXPECT_TRUE(log.lines().empty()) << "a dropped command logs nothing";
  }
}

TEST_F(DeviceLayer, TheIosTwinSendsItsOwnEvent) {
  hearth::test::LogCapture log;
  auto* ios = Game::Plat::IOSWapper::Instance();
  ios->InitWapper();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].second, "IOSWapper InitWapper");
  ios->OnIOSMessage("{\"cmd\":\"restore\"}");
  ios->OnIOSMessage("");
  // Both events are read at once in call order. Reading also clears them, so the check after the
  // script call sees just that one.
  EXPECT_EQ(Events(), "FS_ON_IOS_MSG [{\"cmd\":\"restore\"}]\nFS_ON_IOS_MSG []");
  // Scripts reach it by name on the persistent object, as the iOS layer would.
  ASSERT_EQ(luaL_dostring(L, "Game.Plat.IOSWapper.Instance:OnIOSMessage('from script')"), LUA_OK) << lua_tostring(L, -1);
  EXPECT_EQ(Events(), "FS_ON_IOS_MSG [from script]");
  EXPECT_TRUE(calls.empty()) << "nothing goes to the Android layer";
}

TEST_F(DeviceLayer, AddNotificationOnlyLogsTheRequest) {
  hearth::test::LogCapture log;
  Game::Plat::DeviceUtil::Device()->AddNotification("Gift", "Daily", 3600, "Come back", "chime.wav", -2, "gifts", "t1");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].first, engine::LogType::Log);
  // Compared character for character, including the leading newline and the space before the colon
  // after "title". The negative badge is printed as given.
  EXPECT_EQ(log.lines()[0].second,
            "\n AddLocalNotification:\n title :  Gift\n subTitle:  Daily\n time:  3600\n content:  Come back"
            "\n sound:  chime.wav\n badge:  -2\n category:  gifts\n thread:  t1");
  EXPECT_TRUE(calls.empty()) << "no notification is scheduled";
  EXPECT_EQ(Events(), "");
}

// The analytics wrapper on a client with no receiver: what it records stays in its queue.
class SdkRouting : public DeviceLayer {
 protected:
  // Settings and data folder are set before ShuShu::Init, so that the client starts without a
  // receiver and with this test's own folder.
  void SetUp() override {
    DeviceLayer::SetUp();
    saved = Game::BuildSettings::Current();
    auto s = saved;
    s.analyticsUrl = "";
    Game::BuildSettings::Set(s);
    engine::Application::SetDataFolder(dir.str());
    Game::SDK::ShuShu::Init();
    // Moves seen past the start-up records, so the next call returns only what the test caused.
    Queued();  // what the start records (channel, automatic events)
  }
  // The base goes first and shuts the client down while the test's settings still apply.
  void TearDown() override {
    DeviceLayer::TearDown();
    Game::BuildSettings::Set(saved);
  }
  // The events recorded since the last call.
  std::vector<nlohmann::json> Queued() {
    auto* c = engine::analytics::AnalyticsClient::Default();
    if (!c) return {};
    c->queue().Flush();
    std::string array;
    // Peek leaves the records in the queue, so seen tells old from new. With two start-up records
    // and one tracked event it returns three, and the first two are skipped.
    c->queue().Peek(1000, array);
    std::vector<nlohmann::json> all;
    // An empty text is not valid JSON and would make parse throw, so it is read as an empty array.
    for (auto& e : nlohmann::json::parse(array.empty() ? "[]" : array)) all.push_back(e);
    // The min keeps the start iterator inside the list when the queue holds fewer records than
    // were seen before.
    std::vector<nlohmann::json> fresh(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return fresh;
  }
  hearth::test::TempDir dir;
  Game::BuildSettings saved;
  size_t seen = 0;
};

TEST_F(SdkRouting, EachServiceGetsWhatItsMemberRoutes) {
  using Game::SDK::SDK;
  using Game::SDK::SDKManager;
  // Both outputs are checked for every row, so an event that also reaches a second service fails.
  // For SHUSHU_PUBLIC the event name selects the operation and an unknown name is dropped.
  struct Case {
    SDK member;
    const char* eventName;
    const char* args;
    const char* nativeMethod;  // the attribution call, if any
    const char* recorded;      // the analytics record's type, if any
  } cases[] = {
      {SDK::Vanu, "buy", R"({"n":1})", nullptr, nullptr},
      {SDK::VanuAD, "buy", R"({"n":1})", nullptr, nullptr},
      {SDK::ByteDance, "buy", R"({"n":1})", nullptr, nullptr},
      {SDK::SHUSHU, "buy", R"({"n":1})", nullptr, "track"},
      {SDK::Appsflyer, "buy", R"({"n":1})", "appsFlyerCustomEvent", nullptr},
      {SDK::Firebase, "buy", R"({"n":1})", "firebaseCustomEvent", nullptr},
      {SDK::SHUSHU_PUBLIC, "shu_user", R"({"n":1})", nullptr, "user_set"},
      {SDK::SHUSHU_PUBLIC, "shu_user_once", R"({"n":1})", nullptr, "user_set_once"},
      {SDK::SHUSHU_PUBLIC, "shu_unknown", R"({"n":1})", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.member)) + " " + c.eventName);
    calls.clear();
    SDKManager::Instance()->Track(c.member, c.eventName, c.args);
    if (c.nativeMethod) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].method, c.nativeMethod);
      // The native side gets the JSON as one string, while the analytics record holds it parsed,
      // so n is the number 1 there.
      EXPECT_EQ(nlohmann::json(calls[0].args), nlohmann::json::array({c.eventName, c.args})) << "passed through as text";
    } else {
      EXPECT_TRUE(calls.empty());
    }
    // Kept in a variable because a second call would return nothing.
    auto queued = Queued();
    if (c.recorded) {
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_EQ(queued[0]["type"], c.recorded);
      EXPECT_EQ(queued[0]["properties"]["n"], 1);
      if (std::string(c.recorded) == "track") {
        EXPECT_EQ(queued[0]["event"], c.eventName);
      }
    } else {
      EXPECT_TRUE(queued.empty());
    }
  }
  // A kind without a route does nothing at all.
  SDKManager::Instance()->TrackEvent(99, "buy", R"({"n":1})");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(Queued().empty());
  // Super properties from "shu_public" go with every later event.
  SDKManager::Instance()->Track(SDK::SHUSHU_PUBLIC, "shu_public", R"({"server":"s3"})");
  // Setting super properties records nothing by itself; they show up in the next event, beside its
  // own n.
  EXPECT_TRUE(Queued().empty());
  SDKManager::Instance()->Track("open", R"({"n":2})");
  auto later = Queued();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0]["properties"]["server"], "s3");
  EXPECT_EQ(later[0]["properties"]["n"], 2);
}

TEST_F(SdkRouting, DynamicPropertiesAreOneProviderHoldingTheLatestDictionary) {
  using Game::SDK::ShuShu;
  ShuShu::SetProperties("shu_dy_public", R"({"level":3,"vip":true})");
  // Holds the provider itself, so the comparison below is about identity and not about equal
  // contents.
  auto first = ShuShu::s_dynamicProperty;
  ASSERT_TRUE(first);
  ShuShu::SetProperties("shu_dy_public", R"({"level":4})");
  EXPECT_EQ(ShuShu::s_dynamicProperty, first) << "one provider object";
  EXPECT_EQ(first->GetDynamicSuperProperties(), nlohmann::json({{"level", 4}}));
  // Discards whatever setting the properties may have queued, leaving the tick as the only new
  // record.
  Queued();
  ShuShu::SendEvent("tick", std::nullopt);
  auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["properties"]["level"], 4) << "the SDK reads the latest dictionary";
  EXPECT_FALSE(queued[0]["properties"].contains("vip")) << "replaced, not merged";
  // The provider's dictionary is asked at each event.
  ShuShu::GetDynamicProperty({{"level", 5}});
  // GetDynamicProperty, called just above, also stores the dictionary it is given, which is why
  // this event carries 5.
  ShuShu::SendEvent("tick", std::nullopt);
  // at(0) throws on an empty list, so a missing record fails the test instead of reading past the
  // end.
  EXPECT_EQ(Queued().at(0)["properties"]["level"], 5);
}

TEST_F(SdkRouting, LoginWithoutEventSetsTheAccountAndSendsNothing) {
  Game::SDK::SDKManager::Instance()->LoginWithoutEvent("account-42");
  EXPECT_TRUE(Queued().empty()) << "no event of its own";
  // With nothing queued, the account shows only in the client's state and at the top level of the
  // next record, beside its properties.
  EXPECT_EQ(engine::analytics::AnalyticsClient::Default()->accountId(), "account-42");
  Game::SDK::SDKManager::Instance()->Track("open", std::nullopt);
  auto queued = Queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0]["accountId"], "account-42");
}

}  // namespace
