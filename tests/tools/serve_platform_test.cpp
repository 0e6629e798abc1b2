// `hearth serve`'s analytics receiver and real-name check, as a separate process, and the host's
// real-name client against it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <nlohmann/json.hpp>

#include "engine/net/http_client.h"
#include "engine/net/web_request.h"
#include "host/common/build_settings.h"
#include "host/platform/vanu.h"
#include "support/pump_until.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace hearth::serve {
namespace {

namespace fs = std::filesystem;
using engine::net::WebRequest;
using hearth::test::PumpUntil;
using hearth::test::ReadFile;
using hearth::test::ServeProcess;
using hearth::test::TempDir;
using hearth::test::WriteFile;
using namespace std::chrono_literals;

// Sends the body as it stands, so malformed JSON can be posted too, and pumps the client until the
// request is done. After 20 seconds the test is marked failed, but the request is still returned.
std::shared_ptr<WebRequest> PostJson(const std::string& url, const std::string& body) {
  auto r = WebRequest::Post(url, body, "application/json");
  r->Send();
  EXPECT_TRUE(PumpUntil([&] { return r->IsDone(); }, 20s));
  return r;
}

// Parses each line on its own; a blank or half-written line throws and so fails the test.
std::vector<nlohmann::json> Lines(const fs::path& file) {
  std::vector<nlohmann::json> lines;
  std::string text = ReadFile(file), line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// Gives each test its own folder with a root to serve. Event files are placed beside root, not in
// it, and outlive a server, which lets a test restart one on the same file.
class ServePlatform : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_.path() / "root"); }
  std::unique_ptr<ServeProcess> Start(std::vector<std::string> extra, const std::string& faults = "") {
    // Port 0 lets the system choose a free port, so tests must take the address from baseUrl().
    auto p = std::make_unique<ServeProcess>(
        ServeProcess::Options{(dir_.path() / "root").string(), "127.0.0.41", 0, faults, std::move(extra)});
    EXPECT_TRUE(p->ok()) << p->error();
    return p;
  }
  TempDir dir_;
};

// Follows event ids through a failed post, a repeat and a restart; "received" counts the events
// newly stored, not those sent.
TEST_F(ServePlatform, AnalyticsBatchesAreAppendedOnceEachAcrossServerRestarts) {
  const fs::path file = dir_.path() / "events.jsonl";
  const std::string batch1 = R"({"appId":"a","events":[{"id":"e1","event":"one"},{"id":"e2","event":"two"}]})";
  const std::string batch2 = R"({"appId":"a","events":[{"id":"e2","event":"two"},{"id":"e3","event":"three"},{"id":"e3","event":"three"}]})";
  {
    // The fault answers 500 once and then stops, so the second post of the same batch reaches the
    // receiver. This server is gone at the end of the block, before the next one opens the file.
    auto server = Start({"--analytics", file.string()}, R"({"/analytics": {"status": 500, "times": 1}})");
    // A failing receiver keeps nothing; the batch sent again is taken.
    EXPECT_EQ(PostJson(server->baseUrl() + "/analytics", batch1)->responseCode(), 500);
    // The file may exist already, but it has to be empty.
    EXPECT_FALSE(fs::exists(file) && !ReadFile(file).empty());
    auto r = PostJson(server->baseUrl() + "/analytics", batch1);
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_EQ(nlohmann::json::parse(r->text())["received"], 2);
    // Malformed batches are refused and write nothing.
    for (const char* bad : {"not json", R"({"events":{}})", R"({"events":[{"event":"no id"}]})"}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(PostJson(server->baseUrl() + "/analytics", bad)->responseCode(), 400);
    }
  }
  // A restarted receiver still knows what it has: a batch sent again adds only the new event, once.
  auto server = Start({"--analytics", file.string()});
  auto r = PostJson(server->baseUrl() + "/analytics", batch2);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(nlohmann::json::parse(r->text())["received"], 1);
  std::vector<std::string> ids;
  for (const auto& line : Lines(file)) ids.push_back(line["id"]);
  // Also fixes the order: events stand in the file as they first arrived.
  EXPECT_EQ(ids, (std::vector<std::string>{"e1", "e2", "e3"}));
}

TEST_F(ServePlatform, ABatchNestedTooDeepIsRefusedAndTheServerGoesOn) {
  const fs::path file = dir_.path() / "events.jsonl";
  auto server = Start({"--analytics", file.string()});
  // The brackets are balanced, so only the depth of 60000 is wrong with this batch.
  const std::string deep = R"({"appId":"a","events":[{"id":"e1","p":)" + std::string(60000, '[') +
                           std::string(60000, ']') + "}]}";
  auto refused = PostJson(server->baseUrl() + "/analytics", deep);
  EXPECT_EQ(refused->responseCode(), 400);
  EXPECT_NE(refused->text().find("nested deeper than 64 levels"), std::string::npos) << refused->text();
  // Reuses the id e1 on purpose: had the refused batch stored or remembered it, the file would not
  // end up with exactly one line.
  auto r = PostJson(server->baseUrl() + "/analytics", R"({"appId":"a","events":[{"id":"e1","event":"one"}]})");
  EXPECT_EQ(r->responseCode(), 200) << server->output();
  EXPECT_EQ(Lines(file).size(), 1u);
}

TEST_F(ServePlatform, WithoutAnAnalyticsFileTheEndpointIsAbsent) {
  auto server = Start({});
  auto r = PostJson(server->baseUrl() + "/analytics", R"({"events":[]})");
  EXPECT_EQ(r->responseCode(), 404);
  // The 404 tells the user which option turns the endpoint on.
  EXPECT_NE(r->text().find("--analytics FILE"), std::string::npos);
}

// Mistakes in the options exit with 2; a file that cannot be written, found only after the options
// are read, exits with 1.
TEST_F(ServePlatform, BadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{"--realname-answer", "[1]"}, 2, "--realname-answer takes a JSON object"},
      {{"--realname-answer"}, 2, "--realname-answer needs a value"},
      {{"--analytics", (dir_.path() / "no" / "such" / "folder.jsonl").string(), "--listen", "127.0.0.41:0"}, 1,
       "cannot write the analytics file"},
  };
  for (const auto& c : cases) {
    std::string line = std::string(HEARTH_BINARY) + " serve --root " + (dir_.path() / "root").string();
    // Single quotes keep the shell from treating [1] as a pattern; an argument in this table must
    // not hold a single quote itself.
    for (const auto& a : c.args) line += " '" + a + "'";
    SCOPED_TRACE(line);
    auto r = hearth::test::RunCommand(line);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

// Points the host's client at a test server through the build settings. These are shared by the
// process, so they are saved before each test and put back after it.
class RealNameAgainstServe : public ServePlatform {
 protected:
  void SetUp() override {
    ServePlatform::SetUp();
    saved_ = Game::BuildSettings::Current();
  }
  void TearDown() override { Game::BuildSettings::Set(saved_); }
  std::vector<std::pair<bool, std::string>> Ask(const ServeProcess& server, int timeout = 15) {
    // Starts from the saved settings, not the current ones, so a short timeout from one call does
    // not reach the next.
    auto s = saved_;
    s.realNameUrl = server.baseUrl() + "/realname";
    s.realNameTimeout = timeout;
    Game::BuildSettings::Set(s);
    std::vector<std::pair<bool, std::string>> answers;
    Game::SDK::Vanu::GameAuth("张三", "110101199003077777", [&](bool ok, std::string text) { answers.emplace_back(ok, text); });
    // Waits longer than the default timeout of 15 seconds, so a client that gives up still gets to
    // deliver its answer.
    EXPECT_TRUE(PumpUntil([&] { return !answers.empty(); }, 30s));
    // A few more rounds give a second answer the chance to appear; callers then check that there
    // was exactly one.
    for (int i = 0; i < 20; ++i) engine::net::HttpClient::Pump();  // nothing more comes
    return answers;
  }
  Game::BuildSettings saved_;
};

// Four servers in turn, each stopped at the end of its block: the default answer passes, a nonzero
// code fails with the service's message, an HTTP error fails with the client's own text, and a
// stall ends in a timeout.
TEST_F(RealNameAgainstServe, PassesFailsWithTheServiceTextOrTimesOut) {
  {
    auto server = Start({});
    auto a = Ask(*server);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(a[0].first) << a[0].second;
    // The player's number stays out of the server's log.
    EXPECT_TRUE(server->WaitForOutput("POST /realname -> 200"));
    // Checked only after the request's line has shown up in the log; earlier, the number would be
    // absent simply because nothing was written yet.
    EXPECT_EQ(server->output().find("110101199003077777"), std::string::npos) << server->output();
  }
  {
    auto server = Start({"--realname-answer", R"({"code":1,"message":"未成年用户无法进入游戏"})"});
    auto a = Ask(*server);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FALSE(a[0].first);
    EXPECT_EQ(a[0].second, "未成年用户无法进入游戏");
  }
  {
    auto server = Start({}, R"({"/realname": {"status": 502}})");
    auto a = Ask(*server);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FALSE(a[0].first);
    EXPECT_EQ(a[0].second, "real-name service answered 502");
  }
  {
    auto server = Start({}, R"({"/realname": {"stall_seconds": 5}})");
    // One second of patience against a stall of five. The wording of the timeout is left open; it
    // only must not be empty.
    auto a = Ask(*server, 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FALSE(a[0].first);
    EXPECT_FALSE(a[0].second.empty());
  }
}

TEST_F(RealNameAgainstServe, AnIncompleteRequestIsRefused) {
  auto server = Start({});
  // Valid JSON without the number is refused just like a body that is not JSON at all.
  EXPECT_EQ(PostJson(server->baseUrl() + "/realname", R"({"name":"x"})")->responseCode(), 400);
  EXPECT_EQ(PostJson(server->baseUrl() + "/realname", "garbage")->responseCode(), 400);
}

}  // namespace
}  // namespace hearth::serve
