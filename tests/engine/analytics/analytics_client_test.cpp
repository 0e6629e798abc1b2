// The analytics client's queue: kept across restarts, sent in order in batches, each event once.
#include <gtest/gtest.h>

#include <mutex>

#include "engine/analytics/analytics_client.h"
#include "engine/core/application.h"
#include "engine/net/http_client.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

namespace {

using namespace engine::analytics;
using nlohmann::json;

// The tests run an AnalyticsClient against Receiver, a loopback server that records the events of
// the posts it accepts and can refuse the first few with a 500. The fixture gives each test its
// own data folder, and a second client opened on it plays the part of a restarted app. Its Pump
// drives the client and the HTTP layer until a condition holds. Posts are handled while the test
// thread reads, so one mutex guards Receiver's state. A Receiver is declared before the clients
// that post to it, so it outlives them.
class Receiver {
 public:
  Receiver() {
    server_.server().Post("/sync", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Refused posts count too, but their events are not recorded.
      ++posts_;
      if (failFirst_ > 0) {
        --failFirst_;
        res.status = 500;
        return;
      }
      const json body = json::parse(req.body);
      for (const auto& e : body.at("events")) events_.push_back(e);
      res.set_content("{\"code\":0}", "application/json");
    });
    EXPECT_TRUE(server_.Start());
  }
  std::string url() const { return server_.baseUrl() + "/sync"; }
  // Returns a copy, so a test can inspect the events without the lock while more arrive.
  std::vector<json> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  int posts() {
    std::lock_guard lock(mutex_);
    return posts_;
  }
  void FailFirst(int n) {
    std::lock_guard lock(mutex_);
    failFirst_ = n;
  }

 private:
  hearth::test::LoopbackHttpServer server_{"127.0.0.31"};
  std::mutex mutex_;
  std::vector<json> events_;
  int posts_ = 0;
  int failFirst_ = 0;
};

class Analytics : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder is shared by the whole process, so the old one is kept for TearDown to
    // restore.
    previous = engine::Application::DataFolder();
    engine::Application::SetDataFolder(dir.str());
  }
  void TearDown() override { engine::Application::SetDataFolder(previous); }
  // Without a URL the client has nowhere to send, and events stay in the queue where a test can
  // count them. The batch size of 2 makes the number of posts predictable.
  StartSettings Settings(std::string url = "") {
    StartSettings s;
    s.appId = "0123456789abcdef0123456789abcdef";
    s.receiverUrl = std::move(url);
    s.batchSize = 2;
    return s;
  }
  // The condition is tested before any pumping, so one that already holds returns true at once;
  // false means the limit passed.
  template <typename Pred>
  bool Pump(AnalyticsClient& c, Pred done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      c.Pump();
      engine::net::HttpClient::Pump();
      engine::net::HttpClient::WaitForActivity(5);
    }
    return true;
  }
  hearth::test::TempDir dir;
  std::string previous;
};

std::vector<std::string> Names(const std::vector<json>& events) {
  std::vector<std::string> out;
  // A user_set entry carries no event name and is listed by its type.
  for (const auto& e : events) out.push_back(e.value("event", e.value("type", "")));
  return out;
}

TEST_F(Analytics, EventsWaitForAReceiverAcrossARestartAndAreSentOnceInOrder) {
  {
    // The scope ends this client before the next one starts, so the three entries can reach it
    // only through the data folder.
    AnalyticsClient offline(Settings());
    offline.Track("a", {{"n", 1}});
    offline.Track("b");
    offline.UserSet({{"level", 3}});
    offline.Pump();
  }
  Receiver receiver;
  {
    AnalyticsClient c(Settings(receiver.url()));
    EXPECT_EQ(c.queue().size(), 3u);
    c.Track("c");
    // Receiver records events before the client sees the answer. Waiting for the empty queue as
    // well makes sure the last batch is acknowledged before this client goes away; otherwise the
    // next client could find it still queued.
    ASSERT_TRUE(Pump(c, [&] { return receiver.events().size() >= 4 && c.queue().size() == 0; }));
  }
  auto got = receiver.events();
  EXPECT_EQ(Names(got), (std::vector<std::string>{"a", "b", "user_set", "c"}));
  EXPECT_EQ(got[0]["properties"]["n"], 1);
  EXPECT_EQ(got[2]["properties"]["level"], 3);
  EXPECT_EQ(receiver.posts(), 2);  // batches of two
  // Every event has its own id, and the same device id.
  EXPECT_NE(got[0]["id"], got[1]["id"]);
  EXPECT_EQ(got[0]["distinctId"], got[3]["distinctId"]);

  // What was acknowledged is not sent again by the next run.
  AnalyticsClient again(Settings(receiver.url()));
  EXPECT_EQ(again.queue().size(), 0u);
}

TEST_F(Analytics, AFailingReceiverIsRetriedLaterWithoutLosingOrDoublingEvents) {
  Receiver receiver;
  receiver.FailFirst(1);
  hearth::test::LogCapture log;
  AnalyticsClient c(Settings(receiver.url()));
  c.Track("x");
  c.Track("y");
  ASSERT_TRUE(Pump(c, [&] { return receiver.events().size() >= 2; }));
  // One refused post and one accepted: the whole batch of x and y is sent again.
  EXPECT_EQ(receiver.posts(), 2);
  EXPECT_EQ(Names(receiver.events()), (std::vector<std::string>{"x", "y"}));
  bool warned = false;
  for (const auto& [type, text] : log.lines()) warned |= text.find("analytics: sending failed (status 500); retry in 1 s") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(Analytics, PropertiesMergeSuperThenDynamicThenTheEventsOwn) {
  Receiver receiver;
  AnalyticsClient c(Settings(receiver.url()));
  c.SetSuperProperties({{"channel", "gp"}, {"k", "super"}});
  int calls = 0;
  // The function runs once for each tracked event, so calls is 1 for "e" and 2 for "f". For "e"
  // its k replaces "super"; for "f" the event's own k replaces both.
  c.SetDynamicSuperProperties([&] { return json{{"k", "dynamic"}, {"calls", ++calls}}; });
  c.Login("player-7");
  c.Track("e", {{"own", true}});
  c.Track("f", {{"k", "own"}});
  ASSERT_TRUE(Pump(c, [&] { return receiver.events().size() >= 2; }));
  auto got = receiver.events();
  EXPECT_EQ(got[0]["properties"], (json{{"channel", "gp"}, {"k", "dynamic"}, {"calls", 1}, {"own", true}}));
  EXPECT_EQ(got[1]["properties"]["k"], "own");
  EXPECT_EQ(got[1]["properties"]["calls"], 2);
  EXPECT_EQ(got[0]["accountId"], "player-7");
}

TEST_F(Analytics, TheQueueIsBoundedAndSurvivesACutOrDamagedFile) {
  auto s = Settings();
  // With room for three, tracking e0 to e4 pushes out the oldest two and leaves e2, e3 and e4.
  s.maxQueuedEvents = 3;
  std::string folder;
  {
    hearth::test::LogCapture log;
    AnalyticsClient c(s);
    for (int i = 0; i < 5; ++i) c.Track("e" + std::to_string(i));
    c.Pump();
    EXPECT_EQ(c.queue().size(), 3u);
    folder = c.queue().folder();
  }
  // A damaged line and a last line cut by a kill.
  const auto file = std::filesystem::path(folder) / "queue.jsonl";
  std::string text = hearth::test::ReadFile(file);
  hearth::test::WriteFile(file, "garbage\n" + text + "{\"seq\":99,\"event\":\"cut");
  Receiver receiver;
  hearth::test::LogCapture log;
  // These settings lack the limit of 3, so the count below shows that just the three intact lines
  // were loaded.
  AnalyticsClient c(Settings(receiver.url()));
  EXPECT_EQ(c.queue().size(), 3u);
  ASSERT_TRUE(Pump(c, [&] { return receiver.events().size() >= 3 && c.queue().size() == 0; }));
  EXPECT_EQ(Names(receiver.events()), (std::vector<std::string>{"e2", "e3", "e4"}));
  // New events continue after the highest number seen, so none is mistaken for an acknowledged one.
  c.Track("after");
  ASSERT_TRUE(Pump(c, [&] { return receiver.events().size() >= 4; }));
  EXPECT_EQ(receiver.events().back()["event"], "after");
}

TEST_F(Analytics, InstallIsTrackedOncePerDataFolderAndStartEveryTime) {
  {
    AnalyticsClient c(Settings());
    c.EnableAutoTrack(AppStart | AppEnd | AppInstall);
    c.OnQuit();
    EXPECT_EQ(c.queue().size(), 3u);  // install, start, end
  }
  AnalyticsClient c(Settings());
  c.EnableAutoTrack(AppStart | AppEnd | AppInstall);
  // The three entries of the first run plus one start make 4; a repeated install would make 5. The
  // end event is not among the new ones because OnQuit has not been called here.
  EXPECT_EQ(c.queue().size(), 4u);  // only start is new
}

}  // namespace
