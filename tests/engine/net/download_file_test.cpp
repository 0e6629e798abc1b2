// Downloads to disk against real servers: nginx as the CDN, `hearth serve` for the faults nginx will not
// play. The named file appears only on success; nothing partial is ever left under any name.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "engine/net/download_handler_file.h"
#include "engine/net/http_client.h"
#include "engine/net/web_request.h"
#include "support/loopback_port.h"
#include "support/nginx_server.h"
#include "support/pump_until.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace engine::net {
namespace {

namespace fs = std::filesystem;
using hearth::test::NginxServer;
using hearth::test::PumpUntil;
using hearth::test::ReadFile;
using hearth::test::ServeProcess;
using hearth::test::TempDir;
using hearth::test::WriteFile;
using namespace std::chrono_literals;

// One mebibyte, 1048576 bytes, is larger than every cut point and partial used below, so a cut or
// resumed transfer has a remainder to fetch. At the slow location's limit of 256k per second it
// takes about four seconds, well inside the 20 s waits.
constexpr size_t kBundleSize = 1 << 20;

// std::mt19937 gives the same sequence for a seed on every platform, so the content is
// reproducible. Since the bytes follow no pattern, a range written at the wrong offset or twice
// shows up in a comparison.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

// Sorted because directory_iterator promises no order. With the error_code overload a directory
// that cannot be opened yields an empty list instead of throwing.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The served content and both servers are static and shared by the whole suite, while out_ is
// fresh for each test because gtest builds a new fixture object every time. Tests must therefore
// leave the shared files alone and write only to out_ or to a directory of their own.
class DownloadFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content_ = new TempDir();
    bundle_ = RandomBytes(kBundleSize, 7);
    WriteFile(content_->path() / "bundle.bin", bundle_);
    WriteFile(content_->path() / "empty.txt", "");
    nginx_ = new NginxServer({content_->str(), "127.0.0.23",
                              "    location /slow/ { alias " + content_->str() + "/; limit_rate 256k; }\n"});
    // Each key is a path with its fault: cut.bin is closed after 300000 bytes and lie.bin has an
    // extra length of 5000. The cut-once.bin fault applies a single time, so the first request
    // uses it up and the next one is served normally; a second test fetching that path would
    // disturb this.
    serve_ = new ServeProcess({content_->str(), "127.0.0.22", 0,
                               R"({"/cut.bin": {"close_after_bytes": 300000},
                                   "/lie.bin": {"extra_length": 5000},
                                   "/cut-once.bin": {"close_after_bytes": 400000, "times": 1}})",
                               {}});
    WriteFile(content_->path() / "cut.bin", bundle_);
    WriteFile(content_->path() / "lie.bin", bundle_);
    WriteFile(content_->path() / "cut-once.bin", bundle_);
  }
  // Servers go before the directory they serve from.
  static void TearDownTestSuite() {
    delete serve_;
    delete nginx_;
    delete content_;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test asks a server that did
  // not start for its URL.
  void SetUp() override {
    ASSERT_TRUE(nginx_->ok()) << nginx_->error();
    ASSERT_TRUE(serve_->ok()) << serve_->error();
  }

  // The request is returned unsent, so a caller can still set a time-out or an If-Range validator
  // before sending it.
  static std::shared_ptr<WebRequest> ToFile(const std::string& url, const fs::path& target, bool resumable = false) {
    auto r = WebRequest::Get(url);
    r->SetDownloadHandler(std::make_unique<DownloadHandlerFile>(target.string(), resumable));
    return r;
  }
  // A failed ASSERT here returns from Run only, not from the calling test, so callers go on to
  // check the result themselves.
  static void Run(const std::shared_ptr<WebRequest>& r) {
    r->Send();
    ASSERT_TRUE(PumpUntil([&] { return r->IsDone(); }, 20s));
  }

  static TempDir* content_;
  static NginxServer* nginx_;
  static ServeProcess* serve_;
  static std::string bundle_;
  TempDir out_;
};

TempDir* DownloadFileTest::content_ = nullptr;
NginxServer* DownloadFileTest::nginx_ = nullptr;
ServeProcess* DownloadFileTest::serve_ = nullptr;
std::string DownloadFileTest::bundle_;

TEST_F(DownloadFileTest, SuccessWritesTheNamedFileInAFolderMadeForIt) {
  fs::path target = out_.path() / "ui_main" / "0123abcd.bundle";
  auto r = ToFile(nginx_->baseUrl() + "/bundle.bin", target);
  Run(r);
  ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_TRUE(ReadFile(target) == bundle_);
  // Exactly one name in the folder shows that no temporary or partial file outlived the success.
  EXPECT_EQ(Listing(target.parent_path()), std::vector<std::string>{"0123abcd.bundle"});
  EXPECT_EQ(r->downloadedBytes(), kBundleSize);
  EXPECT_EQ(r->expectedDownloadBytes(), kBundleSize);
  // Asked for in lower case here and as "Content-Length" in the progress test: header lookup has
  // to ignore case.
  EXPECT_EQ(r->GetResponseHeader("content-length").value_or(""), std::to_string(kBundleSize));
  EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
  EXPECT_TRUE(r->text().empty());  // nothing kept in memory

  // An empty body brings no bytes to write, yet success must still create the file.
  fs::path empty = out_.path() / "empty.txt";
  auto e = ToFile(nginx_->baseUrl() + "/empty.txt", empty);
  Run(e);
  ASSERT_EQ(e->result(), WebRequestResult::Success) << e->error();
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST_F(DownloadFileTest, FailureLeavesNothingBehindAndAnOldFileUntouched) {
  // Nothing is started on this port, so connecting to it is refused.
  int refusedPort = hearth::test::FreePort("127.0.0.24");
  struct Case {
    const char* name;
    std::string url;
    WebRequestResult result;
    int timeout = 0;
    bool abortMidway = false;
  } cases[] = {
      {"missing", nginx_->baseUrl() + "/absent.bin", WebRequestResult::ProtocolError},
      {"time-out", nginx_->baseUrl() + "/slow/bundle.bin", WebRequestResult::ConnectionError, 1},
      {"abort", nginx_->baseUrl() + "/slow/bundle.bin", WebRequestResult::ConnectionError, 0, true},
      {"cut short", serve_->baseUrl() + "/cut.bin", WebRequestResult::ConnectionError},
      {"length lie", serve_->baseUrl() + "/lie.bin", WebRequestResult::ConnectionError},
      {"refused", "http://127.0.0.24:" + std::to_string(refusedPort) + "/x", WebRequestResult::ConnectionError},
  };
  for (const auto& c : cases) {
    // Every failure runs twice, with the target absent and with it already present, because a
    // handler that opened the target early would pass one check and destroy the old file in the
    // other.
    for (bool oldFile : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (oldFile ? " over an old file" : ""));
      TempDir dir;
      fs::path target = dir.path() / "catalog_1.json";
      if (oldFile) WriteFile(target, "old");
      auto r = ToFile(c.url, target);
      r->SetTimeout(c.timeout);
      r->Send();
      if (c.abortMidway) {
        // Waiting for the first body bytes makes the abort hit a transfer under way, when there is
        // something on disk to clean up.
        ASSERT_TRUE(PumpUntil([&] { return r->downloadedBytes() > 0; }));
        r->Abort();
      }
      ASSERT_TRUE(PumpUntil([&] { return r->IsDone(); }, 20s));
      EXPECT_EQ(r->result(), c.result) << r->error();
      if (oldFile) {
        EXPECT_TRUE(ReadFile(target) == "old");
        EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"catalog_1.json"});
      } else {
        EXPECT_TRUE(Listing(dir.path()).empty());
      }
    }
  }
}

TEST_F(DownloadFileTest, ProgressGrowsWhileTheBodyArrives) {
  fs::path target = out_.path() / "slow.bin";
  auto r = ToFile(nginx_->baseUrl() + "/slow/bundle.bin", target);
  r->Send();
  float last = 0;
  int between = 0;
  bool monotonic = true;
  std::string lengthMidway;
  ASSERT_TRUE(PumpUntil(
      [&] {
        // PumpUntil calls this repeatedly, so each call samples the progress once; equal
        // neighbours are fine, only a drop clears the flag.
        float p = r->downloadProgress();
        if (p < last) monotonic = false;
        if (p > 0 && p < 1) {
          ++between;
          // Read at the first sample strictly between 0 and 1, so the header must be available
          // before the request is done.
          if (lengthMidway.empty()) lengthMidway = r->GetResponseHeader("Content-Length").value_or("");
        }
        last = p;
        return r->IsDone();
      },
      20s));
  EXPECT_EQ(r->result(), WebRequestResult::Success) << r->error();
  EXPECT_TRUE(monotonic);
  EXPECT_GT(between, 2);
  EXPECT_EQ(lengthMidway, std::to_string(kBundleSize));
  EXPECT_TRUE(ReadFile(target) == bundle_);
}

TEST_F(DownloadFileTest, ResumeAppendsTheMissingRangeToThePartial) {
  const size_t have = 300 * 1024;
  struct Case {
    const char* name;
    std::string ifRange;  // "etag": the server's current one
    bool expectRange;
  } cases[] = {{"no validator", "", true}, {"current validator", "etag", true}, {"stale validator", "\"old\"", false}};
  auto head = WebRequest::Head(nginx_->baseUrl() + "/bundle.bin");
  Run(head);
  std::string etag = head->GetResponseHeader("ETag").value_or("");
  ASSERT_FALSE(etag.empty());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path target = dir.path() / "x.bundle";
    // The partial is a true prefix, 307200 bytes, under the target's name plus ".part", which is
    // where a resumable handler looks for it.
    WriteFile(target.string() + ".part", bundle_.substr(0, have));
    auto r = ToFile(nginx_->baseUrl() + "/bundle.bin", target, true);
    if (!c.ifRange.empty()) r->SetIfRange(c.ifRange == "etag" ? etag : c.ifRange);
    Run(r);
    ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
    EXPECT_EQ(r->resumeOffset(), have);
    // When the validator matches or is absent the server answers 206 with the missing 1048576 -
    // 307200 = 741376 bytes. A stale one makes it ignore the range and send the whole body with
    // 200; the handler must then replace the partial, since appending would give 1355776 bytes.
    // resumeOffset() still reports what was asked for.
    EXPECT_EQ(r->responseCode(), c.expectRange ? 206 : 200);
    EXPECT_EQ(r->downloadedBytes(), c.expectRange ? kBundleSize - have : kBundleSize);
    EXPECT_TRUE(ReadFile(target) == bundle_);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"x.bundle"});
  }
}

TEST_F(DownloadFileTest, ResumableDownloadKeepsWhatArrivedAndFinishesLater) {
  fs::path target = out_.path() / "again.bundle";
  auto first = ToFile(serve_->baseUrl() + "/cut-once.bin", target, true);
  Run(first);
  EXPECT_EQ(first->result(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(fs::exists(target.string() + ".part"));
  // Unlike the failures above, a resumable download keeps exactly the 400000 bytes that arrived
  // before the cut, and only under the ".part" name.
  EXPECT_EQ(fs::file_size(target.string() + ".part"), 400000u);
  // The validator is kept on disk beside the partial, for a later process.
  const std::string etag = first->GetResponseHeader("ETag").value_or("");
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(ReadFile(DownloadHandlerFile::ValidatorPath(target.string())), etag);
  EXPECT_EQ(DownloadHandlerFile::StoredValidator(target.string()), etag);

  // A new request and handler share nothing with the first but the files on disk, which is what a
  // restarted process would have. The 206 then brings 1048576 - 400000 = 648576 bytes.
  auto second = ToFile(serve_->baseUrl() + "/cut-once.bin", target, true);
  second->SetIfRange(DownloadHandlerFile::StoredValidator(target.string()));
  Run(second);
  ASSERT_EQ(second->result(), WebRequestResult::Success) << second->error();
  EXPECT_EQ(second->responseCode(), 206);
  EXPECT_EQ(second->downloadedBytes(), kBundleSize - 400000);
  EXPECT_TRUE(ReadFile(target) == bundle_);
  EXPECT_EQ(Listing(out_.path()), std::vector<std::string>{"again.bundle"}) << "partial and validator are gone";
}

// The kept validator goes into a request header: only a sane one, beside a partial that is there.
TEST(DownloadHandlerFileValidator, OnlyAUsableValidatorBesideAPartialIsReturned) {
  // The partial and the validator are varied separately. A carriage return and line feed would end
  // the header line and begin another, so that value is rejected whole, not trimmed.
  struct Case {
    const char* name;
    std::string validator;
    bool partial;
    bool returned;
  } cases[] = {
      {"an ETag", "\"abc-123\"", true, true},
      {"a date", "Sun, 03 Jan 2027 09:00:00 GMT", true, true},
      {"no partial file", "\"abc\"", false, false},
      {"a line break", "\"abc\"\r\nX-Injected: 1", true, false},
      {"empty", "", true, false},
      {"too long", std::string(600, 'a'), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = (dir.path() / "x.bundle").string();
    if (c.partial) WriteFile(target + ".part", "some bytes");
    WriteFile(DownloadHandlerFile::ValidatorPath(target), c.validator);
    EXPECT_EQ(DownloadHandlerFile::StoredValidator(target), c.returned ? c.validator : "");
    // Must clear both files, and must also cope with the case where only the validator exists.
    DownloadHandlerFile::DiscardPartial(target);
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{});
  }
}

TEST_F(DownloadFileTest, PartialThatNoLongerFitsIsDroppedSoTheNextAttemptStartsOver) {
  fs::path target = out_.path() / "too_long.bundle";
  // Four bytes longer than the resource, so the requested range starts past its end and the server
  // answers 416.
  WriteFile(target.string() + ".part", bundle_ + "junk");
  auto r = ToFile(nginx_->baseUrl() + "/bundle.bin", target, true);
  Run(r);
  EXPECT_EQ(r->responseCode(), 416);
  EXPECT_EQ(r->result(), WebRequestResult::ProtocolError);
  // Dropped even though the download is resumable: a kept partial would make each retry ask for
  // the same impossible range and get 416 again.
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
  EXPECT_FALSE(fs::exists(target));

  auto retry = ToFile(nginx_->baseUrl() + "/bundle.bin", target, true);
  Run(retry);
  ASSERT_EQ(retry->result(), WebRequestResult::Success) << retry->error();
  // 200 rather than 206 shows that the retry asked for no range.
  EXPECT_EQ(retry->responseCode(), 200);
  EXPECT_TRUE(ReadFile(target) == bundle_);
}

TEST_F(DownloadFileTest, MemoryAndBundleHandlersKeepTheBody) {
  auto tail = WebRequest::Get(nginx_->baseUrl() + "/bundle.bin");
  // An offset can be set without any file handler; the in-memory body then holds only the last ten
  // bytes, not a padded whole.
  tail->SetResumeOffset(kBundleSize - 10);
  Run(tail);
  EXPECT_EQ(tail->responseCode(), 206);
  EXPECT_TRUE(tail->bytes() == bundle_.substr(kBundleSize - 10));

  auto bundle = WebRequest::Get(nginx_->baseUrl() + "/bundle.bin");
  bundle->SetDownloadHandler(std::make_unique<DownloadHandlerBundle>());
  Run(bundle);
  ASSERT_EQ(bundle->result(), WebRequestResult::Success) << bundle->error();
  EXPECT_TRUE(bundle->downloadHandler()->isBundle());
  EXPECT_TRUE(bundle->bytes() == bundle_);

  auto dropped = WebRequest::Get(nginx_->baseUrl() + "/bundle.bin");
  // With a null handler the body is still received and counted, but not kept.
  dropped->SetDownloadHandler(nullptr);
  Run(dropped);
  EXPECT_EQ(dropped->result(), WebRequestResult::Success);
  EXPECT_EQ(dropped->downloadedBytes(), kBundleSize);
  EXPECT_TRUE(dropped->text().empty());
}

}  // namespace
}  // namespace engine::net
