// The HTTP facade against `hearth serve` on loopback: parameter encoding, the reply envelope, request
// builders, downloads to file under faults, blocking requests and record transfers.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "host/common/game_define.h"
#include "host/net/aes.h"
#include "host/net/http_manager.h"
#include "support/log_capture.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace {

using namespace Common::Utils;
using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// Undoes only the escape that EncodeParams applies, so "a%2Bb" becomes "a+b". The search restarts
// from the front each time and ends because the inserted "+" cannot form a new "%2B".
std::string Unescape(std::string s) {
  for (size_t p; (p = s.find("%2B")) != std::string::npos;) s.replace(p, 3, "+");
  return s;
}

TEST(HTTPManager, EncodeParamsBuildsThePseudoJsonAndEscapesPlus) {
  EXPECT_EQ(AES::Decrypt(Unescape(HTTPManager::EncodeParams({}))), "{}");
  std::string encoded = HTTPManager::EncodeParams({{"clientv", "1.2.3"}, {"platform", "Android"}});
  // Every pair is followed by a comma, the last one too, while an empty list gives plain "{}".
  // This exact text is what gets encrypted, so the trailing comma must stay.
  EXPECT_EQ(AES::Decrypt(Unescape(encoded)), "{\"clientv\":\"1.2.3\",\"platform\":\"Android\",}");
  // A bare "+" in a query string is read as a space, which would damage the cipher text.
  EXPECT_EQ(encoded.find('+'), std::string::npos);
  // Many texts so that some cipher text has a "+".
  bool sawEscape = false;
  for (int i = 0; i < 64 && !sawEscape; ++i)
    sawEscape = HTTPManager::EncodeParams({{"k", std::to_string(i)}}).find("%2B") != std::string::npos;
  EXPECT_TRUE(sawEscape);
  // A reply whose "+" turned into spaces on the way still decrypts.
  std::string cipher = AES::Encrypt("{\"code\":0}");
  std::string spaced = cipher;
  for (char& c : spaced)
    if (c == '+') c = ' ';
  EXPECT_EQ(AES::Decrypt(spaced), "{\"code\":0}");
}

// Serves a temporary folder in which certain paths have faults. The members are built in order, so
// root exists before the server is given its path, and SetUp fills the folder while the server is
// already up.
class Http : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::SetDataFolder(data.str());
    WriteFile(root.path() / "hello.txt", "hello world");
    WriteFile(root.path() / "big.bin", std::string(200000, 'x'));
    WriteFile(root.path() / "garbage.txt", "this is !!! not base64 at all");
    WriteFile(root.path() / "plain64.txt", "aGVsbG8gd29ybGQ=");
    // Decrypts properly and fails only at the JSON step, so it reaches further into DecodeResult
    // than the other bad replies.
    WriteFile(root.path() / "notjson.txt", AES::Encrypt("hello, not json"));
    ASSERT_TRUE(server.ok()) << server.error();
  }
  // Frames with the wall clock moving, as on a device; gives up after `seconds`.
  template <typename Pred>
  void StepUntil(Pred done, double seconds = 15) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      engine.Step();
      engine::net::HttpClient::WaitForActivity(5);
    }
  }
  // A captured line, written as standard error shows it ("I text", "W text", "E text").
  bool Logged(const std::string& line) const {
    for (const auto& [type, text] : log.lines()) {
      const char* letter = type == engine::LogType::Log ? "I " : type == engine::LogType::Warning ? "W " : "E ";
      if ((letter + text).find(line) != std::string::npos) return true;
    }
    return false;
  }
  std::string Url(const std::string& path) const { return server.baseUrl() + path; }

  TempDir data, root;
  // The faults apply by path: stall.bin waits 3 seconds, cut.bin closes after 1000 bytes, lie.bin
  // has an extra length of 500 and fail.txt answers with status 500. Other paths are served
  // normally.
  hearth::test::ServeProcess server{{root.str(), "127.0.0.22", 0,
                                     R"({"/stall.bin": {"stall_seconds": 3}, "/cut.bin": {"close_after_bytes": 1000},
                                         "/lie.bin": {"extra_length": 500}, "/fail.txt": {"status": 500}})",
                                     {"--update-answer", "true"}}};
  engine::Engine engine{engine::EngineOptions{1.0 / 60, false}};
  hearth::test::LogCapture log;
};

TEST_F(Http, BuildersJoinFormsAndLogThem) {
  // A GET leaves out parameters whose value is empty or "{}", so four parameters give "a=1&b=2".
  auto get = HTTPManager::SendGet(Url("/hello.txt"), {{"X-Test", "1"}}, {{"a", "1"}, {"skip", "{}"}, {"empty", ""}, {"b", "2"}});
  EXPECT_EQ(get->url(), Url("/hello.txt") + "?a=1&b=2");
  EXPECT_TRUE(Logged("I Send Http Request Get url->" + Url("/hello.txt") + ", params->a=1&b=2"));
  auto none = HTTPManager::SendGet(Url("/hello.txt"), {}, {{"only", "{}"}});
  // With its only parameter left out, the address gets no "?" either.
  EXPECT_EQ(none->url(), Url("/hello.txt"));
  auto post = HTTPManager::SendPost(Url("/hello.txt"), {}, {{"a", "1"}, {"b", ""}});
  // A POST keeps the empty value that a GET would drop.
  EXPECT_EQ(post->uploadData(), "a=1&b=");
  EXPECT_TRUE(Logged("I Send Http Request Post url->" + Url("/hello.txt") + ", params->a=1&b="));
  EXPECT_EQ(*get->GetRequestHeader("X-Test"), "1");
}

TEST_F(Http, TheUpdateCheckAnswerDecodes) {
  Request got;
  HTTPManager::Instance()->SendHttpRequest(Url("/check_update"), "GET",
                                           {{"data", HTTPManager::EncodeParams({{"clientv", "1.0.0"}})}},
                                           [&](Request r) { got = r; }, 5);
  StepUntil([&] { return got != nullptr; });
  ASSERT_TRUE(got);
  auto decoded = HTTPManager::DecodeResult<ServerData<bool>>(*got);
  // Has to stop the test on failure, since the lines below read the value inside.
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->code, 0);
  EXPECT_TRUE(decoded->data);
  // The log shows the decrypted reply, not the cipher text that came over the network.
  EXPECT_TRUE(Logged("I result->{\"code\":0"));
}

TEST_F(Http, AReplyEndingInALineBreakDecodes) {
  const std::string envelope = R"({"code":3,"message":"m","data":true})";
  for (const char* end : {"\n", "\r\n", "\r\n\r\n"}) {
    // The line break is added after encryption, so it is not part of the cipher text and must be
    // ignored when decoding. The same file is rewritten for each ending.
    WriteFile(root.path() / "reply.txt", AES::Encrypt(envelope) + end);
    auto r = HTTPManager::Instance()->SendHttpRequestSync(Url("/reply.txt"), "GET", {}, 5);
    auto decoded = HTTPManager::DecodeResult<ServerData<bool>>(*r);
    // For "\n" the second character is the terminating zero, so it is named LF; both other endings
    // have "\n" there and are named CRLF.
    ASSERT_TRUE(decoded.has_value()) << "ending " << (end[1] ? "CRLF" : "LF");
    EXPECT_EQ(decoded->code, 3);
    EXPECT_TRUE(decoded->data);
  }
}

// Each path fails in its own way, from a bad status through unusable cipher text to text that is
// not JSON. All must give an empty result and at least one error line.
TEST_F(Http, BadRepliesDecodeToNothing) {
  for (const char* path : {"/fail.txt", "/garbage.txt", "/plain64.txt", "/notjson.txt", "/nothere.txt"}) {
    // Errors left from the previous path would otherwise satisfy the check for this one.
    log.Clear();
    auto r = HTTPManager::Instance()->SendHttpRequestSync(Url(path), "GET", {}, 5);
    ASSERT_TRUE(r->IsDone());
    EXPECT_FALSE(HTTPManager::DecodeResult<ServerData<bool>>(*r).has_value()) << path;
    EXPECT_FALSE(log.Errors().empty()) << path;
  }
}

// Replies handed to scripts whole: nested within the bound they decode, deeper ones (a million levels
// here, which would overflow the stack as the parsed value is copied out) are refused before parsing.
TEST_F(Http, ADeeplyNestedReplyIsRefusedBeforeItIsParsed) {
  struct Case {
    int levels;
    bool decodes;
  } cases[] = {{100, true}, {200, true}, {201, false}, {1000000, false}};
  for (const auto& c : cases) {
    log.Clear();
    const std::string data = std::string(c.levels - 1, '[') + std::string(c.levels - 1, ']');
    WriteFile(root.path() / "deep.txt", AES::Encrypt(R"({"code":0,"data":)" + data + "}"));
    auto r = HTTPManager::Instance()->SendHttpRequestSync(Url("/deep.txt"), "GET", {}, 5);
    auto decoded = HTTPManager::DecodeResult<nlohmann::json>(*r);
    EXPECT_EQ(decoded.has_value(), c.decodes) << c.levels;
    if (!c.decodes) {
      EXPECT_TRUE(Logged("JSON nested deeper than 200 levels")) << c.levels;
    }
  }
}

TEST_F(Http, DownloadFileUnderFaults) {
  struct Case {
    const char* path;
    int timeout;
    bool ok;
  };
  // stall.bin gets a time-out of 1 second against a stall of 3, so it must fail; the others run
  // with 0, which sets no limit. cut.bin delivers at most 1000 of its 5000 bytes.
  const Case cases[] = {{"/big.bin", 0, true},   {"/stall.bin", 1, false}, {"/cut.bin", 0, false},
                        {"/lie.bin", 0, false},  {"/nothere.bin", 0, false}};
  WriteFile(root.path() / "stall.bin", "late");
  WriteFile(root.path() / "cut.bin", std::string(5000, 'c'));
  WriteFile(root.path() / "lie.bin", std::string(5000, 'l'));
  for (const auto& c : cases) {
    // For big.bin this is dl/big.bin under the data folder. The test does not create dl, so the
    // download has to.
    const std::string target = data.str() + "/dl" + c.path;
    Request got;
    int progressCalls = 0;
    HTTPManager::Instance()->DownloadFile(Url(c.path), target, [&](Request r) { got = r; },
                                          [&](float, uint64_t, uint64_t) { ++progressCalls; }, c.timeout);
    StepUntil([&] { return got != nullptr; });
    ASSERT_TRUE(got) << c.path;
    // Success needs both a finished transfer and status 200.
    const bool ok = got->result() == engine::net::WebRequestResult::Success && got->responseCode() == 200;
    EXPECT_EQ(ok, c.ok) << c.path << ": " << got->error();
    EXPECT_EQ(std::filesystem::exists(target), c.ok) << c.path << ": no partial file on failure";
    // Progress is reported at least once for every case, the failed ones included.
    EXPECT_GE(progressCalls, 1);
    if (c.ok) {
      EXPECT_EQ(ReadFile(target).size(), 200000u);
    }
  }
  EXPECT_TRUE(Logged("I Start download file _url-->" + Url("/big.bin") + " to file-->" + data.str() + "/dl/big.bin"));
  EXPECT_TRUE(Logged("I Download progress->1 downloadedBytes->200000 length->200000"));
}

TEST_F(Http, NoTimeOutWaitsForASlowServer) {
  WriteFile(root.path() / "stall.bin", "late");
  Request got;
  // The same 3-second stall as above, now without a time-out, so the reply arrives late but whole.
  // The wait of 10 seconds leaves room for it, and the progress callback may be null.
  HTTPManager::Instance()->DownloadFile(Url("/stall.bin"), data.str() + "/late.bin", [&](Request r) { got = r; }, nullptr, 0);
  StepUntil([&] { return got != nullptr; }, 10);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->result(), engine::net::WebRequestResult::Success);
  EXPECT_EQ(ReadFile(data.path() / "late.bin"), "late");
}

TEST_F(Http, StreamingTextAndRecords) {
  // Takes a web address or a local path and returns the text directly, without the test stepping
  // the engine.
  EXPECT_EQ(HTTPManager::LoadStreamingTextAsset(Url("/hello.txt")), "hello world");
  WriteFile(data.path() / "local.txt", "local text");
  EXPECT_EQ(HTTPManager::LoadStreamingTextAsset(data.str() + "/local.txt"), "local text");
  log.Clear();
  EXPECT_EQ(HTTPManager::LoadStreamingTextAsset(Url("/fail.txt")), "fault: status 500\n") << "the body of a failed request";
  EXPECT_FALSE(log.lines().empty()) << "and the error is logged";

  std::vector<std::pair<std::string, std::string>> events;
  // Records each completion as its command name and reply text. It is set before the transfers
  // start, so neither can finish unseen.
  HTTPManager::scriptEvents() = [&](const std::string& cmd, Request r) { events.emplace_back(cmd, r->text()); };
  HTTPManager::Instance()->DonloadLocalRrecord(Url("/hello.txt"), "unused", "RECORD_DOWNLOADED");
  HTTPManager::Instance()->UploadLocalRrecord(Url("/upload"), "Data", "RECORD_UPLOADED");  // no local file: nothing
  StepUntil([&] { return !events.empty(); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (std::pair<std::string, std::string>{"RECORD_DOWNLOADED", "hello world"}));
  // The hook is static and refers to the local events, so it is removed before they go out of
  // scope.
  HTTPManager::scriptEvents() = nullptr;
}

}  // namespace
