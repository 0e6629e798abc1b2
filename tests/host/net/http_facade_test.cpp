// The HTTP facade's request tasks against an in-process server that records what it received: the fixed
// headers, uploads, multipart posts, HEAD, error logging, record transfers and the time-out.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/net/http_client.h"
#include "host/common/game_define.h"
#include "host/net/http_manager.h"
#include "host/net/time_helper.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"

namespace {

using namespace Common::Utils;
using engine::net::WebRequestResult;

// A copy of what the server got, kept because the httplib request lasts only as long as its
// handler call. Headers are a multimap since a name may occur more than once.
struct Received {
  std::string method, path, body;
  std::multimap<std::string, std::string> headers;
  std::vector<std::string> files;  // "field|file name|content type|content"
  std::vector<std::string> fields; // "name=value"
};

// The server handles requests on its own threads while the test steps the engine, so received is
// read and written only under mutex. Tests look at it through Last() or Count(), which take the
// lock.
class HttpFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::SetDataFolder(data.str());
    Game::GameDefine::Reset();
    // httplib puts each multipart section into req.files, plain form fields too. A section without
    // a file name is therefore noted as a field, "name=value", and the others with their file name
    // and content type.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      Received r{req.method, req.path, req.body, {}, {}, {}};
      for (const auto& [k, v] : req.headers) r.headers.emplace(k, v);
      for (const auto& [name, f] : req.files) {
        if (f.filename.empty()) r.fields.push_back(name + "=" + f.content);
        else r.files.push_back(name + "|" + f.filename + "|" + f.content_type + "|" + f.content);
      }
      // The entry is complete before it is added, and it is added before the reply goes out. Once
      // a test's callback has the reply, Last() already shows the request.
      std::lock_guard<std::mutex> lock(mutex);
      received.push_back(std::move(r));
      res.set_content("ok", "text/plain");
    };
    // httplib also passes HEAD requests to the Get handlers, which is how the TouchFile test
    // reaches this route.
    server.server().Get("/record", record);
    server.server().Post("/record", record);
    server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such record", "text/plain");
    });
    server.server().set_payload_max_length(64 << 20);
    ASSERT_TRUE(server.Start());
  }
  // The script hook is static and may still refer to locals of the finished test, so it is cleared
  // before the next test runs.
  void TearDown() override {
    HTTPManager::scriptEvents() = nullptr;
    Game::GameDefine::Reset();
  }
  // Tests done() before the first frame, so a condition that already holds costs no step. Returns
  // false once the time is up, which the callers turn into a failed assertion.
  template <typename Pred>
  bool StepUntil(Pred done, double seconds = 15) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine.Step();
      engine::net::HttpClient::WaitForActivity(5);
    }
    return true;
  }
  // Returns a copy, so the caller can read it after the lock is released. With nothing received it
  // is an empty entry, whose method and body are empty.
  Received Last() {
    std::lock_guard<std::mutex> lock(mutex);
    return received.empty() ? Received{} : received.back();
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex);
    return received.size();
  }
  static std::string Header(const Received& r, const std::string& name) {
    auto it = r.headers.find(name);
    return it == r.headers.end() ? "<none>" : it->second;
  }
  // Looks for part anywhere in the text, but the severity has to match exactly; that is what
  // separates the ordinary log from the error log in the tests below.
  bool LoggedAs(engine::LogType type, const std::string& part) const {
    for (const auto& [t, text] : log.lines())
      if (t == type && text.find(part) != std::string::npos) return true;
    return false;
  }
  std::string Url(const std::string& path) const { return server.baseUrl() + path; }

  hearth::test::TempDir data;
  hearth::test::LoopbackHttpServer server{"127.0.0.28"};
  std::mutex mutex;
  std::vector<Received> received;
  engine::Engine engine{engine::EngineOptions{1.0 / 60, true}};
  hearth::test::LogCapture log;
};

TEST_F(HttpFacade, TheFixedHeadersAreSentWithEveryServerRequest) {
  // The table is compared as a list, so the order of the headers counts as well as their values.
  const Pairs expected = {{"User-Agent", "lynxdune client"},
                          {"content-type", "application/x-www-form-urlencoded"},
                          {"Accept-Encoding", "gzip"},
                          {"requestindex", "0"},
                          {"Udid", "1"},
                          {"sig", "sig"},
                          {"Appid", engine::Application::Identifier()},
                          {"clientv", Game::GameDefine::VersionInfo::LocalAppVer()},
                          {"time-zone", TimeHelper::GetSysTimeZone()}};
  EXPECT_EQ(HTTPManager::HEADERS(), expected);
  // Equal addresses mean that both calls return the same object and not two equal tables.
  EXPECT_EQ(&HTTPManager::HEADERS(), &HTTPManager::HEADERS()) << "built once";
  Request got;
  HTTPManager::Instance()->SendHttpRequest(Url("/record"), "GET", {{"a", "1"}}, [&](Request r) { got = r; }, 7);
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->timeout(), 7) << "the time-out reaches the request";
  const Received r = Last();
  for (const auto& [name, value] : expected) {
    if (name == "Accept-Encoding") continue;  // the client adds its own list of encodings
    EXPECT_EQ(Header(r, name), value) << name;
  }
  EXPECT_NE(Header(r, "Accept-Encoding").find("gzip"), std::string::npos);
}

TEST_F(HttpFacade, SendHttpRequestLogsAFailureAsAnError) {
  Request got;
  HTTPManager::Instance()->SendHttpRequest(Url("/missing"), "GET", {}, [&](Request r) { got = r; }, 5);
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->result(), WebRequestResult::ProtocolError);
  EXPECT_TRUE(LoggedAs(engine::LogType::Error, got->error())) << got->error();
  // Drops the line that SendHttpRequest logged, so the check after it can only be met by
  // DecodeResult's own line.
  log.Clear();
  EXPECT_FALSE(HTTPManager::DecodeResult<ServerData<bool>>(*got).has_value());
  EXPECT_TRUE(LoggedAs(engine::LogType::Error, got->error())) << "DecodeResult logs the failed request too";
}

TEST_F(HttpFacade, UploadFileSendsOneFileSectionWithItsOwnHeaders) {
  const std::string buffer(300000, 'u');
  Request got;
  std::vector<uint64_t> lengths;
  // Starts below zero, so the check at the end shows that a callback has set it.
  float lastFraction = -1;
  HTTPManager::Instance()->UploadFile(Url("/record"), buffer, "save.dat", [&](Request r) { got = r; },
                                      [&](float f, uint64_t, uint64_t length) {
                                        lengths.push_back(length);
                                        lastFraction = f;
                                      });
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->result(), WebRequestResult::Success) << got->error();
  const Received r = Last();
  EXPECT_EQ(r.method, "POST");
  ASSERT_EQ(r.files.size(), 1u);
  // The content type here belongs to the section itself, not to the request around it.
  EXPECT_EQ(r.files[0], "file|save.dat|multipart/form-data|" + buffer);
  EXPECT_EQ(Header(r, "User-Agent"), "Vanu client");
  EXPECT_EQ(Header(r, "Charset"), "utf-8");
  EXPECT_EQ(Header(r, "sig"), "<none>") << "the fixed table is not used";
  ASSERT_FALSE(lengths.empty()) << "progress is reported while sending";
  // The reported length is that of the file, 300000 bytes, without the section headers and
  // boundaries that the multipart body adds.
  for (uint64_t l : lengths) EXPECT_EQ(l, buffer.size());
  EXPECT_GE(lastFraction, 0.f);
}

TEST_F(HttpFacade, PostSendsItsMultipartSections) {
  Request got;
  // The section with an empty file name and type arrives as a form field, the one with "a.txt" as
  // a file. The given header goes out with the request.
  HTTPManager::Instance()->Post(Url("/record"), {{"X-Test", "7"}},
                                {{"name", "value", "", ""}, {"doc", "file bytes", "a.txt", "text/plain"}},
                                [&](Request r) { got = r; });
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->result(), WebRequestResult::Success) << got->error();
  const Received r = Last();
  EXPECT_EQ(r.fields, std::vector<std::string>{"name=value"});
  EXPECT_EQ(r.files, std::vector<std::string>{"doc|a.txt|text/plain|file bytes"});
  EXPECT_EQ(Header(r, "X-Test"), "7");
}

TEST_F(HttpFacade, TouchFileSendsHeadAndLogsAFailureOrdinarily) {
  Request got;
  HTTPManager::Instance()->TouchFile(Url("/record"), [&](Request r) { got = r; });
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(Last().method, "HEAD");
  EXPECT_EQ(got->responseCode(), 200);
  // Without this reset the next StepUntil would see the first request and return at once.
  got = nullptr;
  HTTPManager::Instance()->TouchFile(Url("/missing"), [&](Request r) { got = r; });
  ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
  EXPECT_EQ(got->result(), WebRequestResult::ProtocolError);
  EXPECT_TRUE(LoggedAs(engine::LogType::Log, got->error()));
  EXPECT_FALSE(LoggedAs(engine::LogType::Error, got->error())) << "the ordinary log, not the error log";
}

TEST_F(HttpFacade, RecordTransfers) {
  std::vector<std::pair<std::string, std::string>> events;
  // The hook is set before either transfer starts, so a completion of the failed download would be
  // recorded too.
  HTTPManager::scriptEvents() = [&](const std::string& cmd, Request r) { events.emplace_back(cmd, r->text()); };
  // A failed download to memory calls nobody back.
  HTTPManager::Instance()->DonloadLocalRrecord(Url("/missing"), "unused", "RECORD_DOWNLOADED");
  // The local record DATA/Data is uploaded whole, and its completion reaches the scripts.
  const std::string record = std::string("\x01\x02record\x00bytes", 14) + std::string(5000, 'r');
  hearth::test::WriteFile(data.path() / "Data", record);
  HTTPManager::Instance()->UploadLocalRrecord(Url("/record"), "Data", "RECORD_UPLOADED");
  ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
  // Only the upload may appear here, with the server's "ok" as its reply text.
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"RECORD_UPLOADED", "ok"}}));
  ASSERT_EQ(Last().files.size(), 1u);
  EXPECT_EQ(Last().files[0], "file|Data|multipart/form-data|" + record);
  // Both transfers are finished: the failed download sent nothing.
  ASSERT_TRUE(StepUntil([&] { return engine::net::HttpClient::ActiveCount() == 0; }));
  // A few more frames give a late callback the chance to run before the events are counted again.
  for (int i = 0; i < 5; ++i) engine.Step();
  EXPECT_EQ(events.size(), 1u);
}

}  // namespace
