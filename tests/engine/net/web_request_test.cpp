// WebRequest against an in-process server on loopback: methods, headers both ways, bodies, multipart,
// redirects, status classes, time-outs, abort and the completion contract.
#include "engine/net/web_request.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <thread>

#include "engine/net/http_client.h"
#include "support/loopback_http_server.h"
#include "support/loopback_port.h"
#include "support/pump_until.h"

namespace engine::net {
namespace {

using hearth::test::LoopbackHttpServer;
using hearth::test::PumpUntil;
using namespace std::chrono_literals;

// Each test gets its own server, as server_ is a plain member of the fixture. Routes either
// reflect what the client sent, so a test can compare it, or act out one server behaviour such as
// a delay, a redirect or a compressed body.
class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    // 16 MiB, well above the 300 KiB body that one test posts.
    s.set_payload_max_length(16 << 20);
    // Method and headers are reflected as response headers, not in the body, because a HEAD reply
    // carries no body. The library routes HEAD to the GET handler, so /echo needs no registration
    // of its own for it.
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Echo-Method", req.method);
      res.set_header("X-Echo-Custom", req.get_header_value("X-Custom"));
      res.set_header("X-Echo-Type", req.get_header_value("Content-Type"));
      res.set_content(req.body, "text/plain");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Put("/echo", echo);
    s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      std::string all;
      // One "name=value" line per header; a header sent twice would show up as two lines.
      for (const auto& [k, v] : req.headers) all += k + "=" + v + "\n";
      res.set_content(all, "text/plain");
    });
    // The library keeps both values and sends two separate header lines; joining them is left to
    // the client.
    s.Get("/twice", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Twice", "a");
      res.set_header("X-Twice", "b");
      res.set_content("", "text/plain");
    });
    // One line per part, as name|filename|type|content, with empty fields left empty.
    s.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      std::string out;
      for (const auto& [name, f] : req.files)
        out += name + "|" + f.filename + "|" + f.content_type + "|" + f.content + "\n";
      res.set_content(out, "text/plain");
    });
    // Counts down, so /hop/n costs exactly n redirects: /hop/2 leads to /hop/1, then /hop/0, which
    // answers. The base URL is read inside the handler, when the server is already running.
    s.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      if (n == 0) {
        res.set_content("arrived", "text/plain");
      } else {
        res.set_redirect(server_.baseUrl() + "/hop/" + std::to_string(n - 1));
      }
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      // A 204 reply must not have a body.
      if (res.status != 204) res.set_content("status page", "text/plain");
    });
    // Outlasts the one-second time-out by 2 seconds, and gives the abort test a request that is
    // still waiting.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      server_.SleepFor(3s);
      res.set_content("late", "text/plain");
    });
    // Longer than the one second used as a time-out elsewhere, yet short enough to wait for.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server_.SleepFor(1500ms);
      res.set_content("slow but there", "text/plain");
    });
    s.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(Gzip(std::string(10000, 'z')), "text/plain");
    });
    // Comes last so that the routes are registered before the first request can arrive.
    ASSERT_TRUE(server_.Start());
  }

  // Compresses in a single call. The window size of 15 plus 16 asks zlib for a gzip wrapper
  // instead of its own format, and deflateBound sizes the buffer for the worst case, so one
  // Z_FINISH pass can complete. The string is then cut to the bytes actually produced.
  static std::string Gzip(const std::string& plain) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, static_cast<uLong>(plain.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
  }

  std::string Url(const std::string& path) const { return server_.baseUrl() + path; }

  // Sending alone does not complete a request; the pumping done while waiting does.
  static void Run(const std::shared_ptr<WebRequest>& r) {
    r->Send();
    ASSERT_TRUE(PumpUntil([&] { return r->IsDone(); }));
  }

  LoopbackHttpServer server_{"127.0.0.21"};
};

TEST_F(WebRequestTest, MethodsCarryTheirBodiesAndComeBackWithHeaders) {
  struct Case {
    std::shared_ptr<WebRequest> request;
    std::string method;
    std::string body;  // what the echo sends back
  };
  std::string big(300 * 1024, 'x');
  // The HEAD row expects an empty body, so the reflected method header is what shows that the
  // request arrived as HEAD. The large body is 307200 bytes.
  Case cases[] = {
      {WebRequest::Get(Url("/echo")), "GET", ""},
      {WebRequest::Post(Url("/echo"), "a=1&b=", "application/x-www-form-urlencoded"), "POST", "a=1&b="},
      {WebRequest::Post(Url("/echo"), big, "application/octet-stream"), "POST", big},
      {WebRequest::Put(Url("/echo"), "put body"), "PUT", "put body"},
      {WebRequest::Head(Url("/echo")), "HEAD", ""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.method);
    ASSERT_TRUE(c.request->SetRequestHeader("X-Custom", "custom value"));
    Run(c.request);
    EXPECT_EQ(c.request->result(), WebRequestResult::Success) << c.request->error();
    EXPECT_EQ(c.request->responseCode(), 200);
    EXPECT_EQ(c.request->method(), c.method);
    // Sizes are compared separately because the next check prints no contents, which keeps a
    // failure on the large body readable.
    EXPECT_EQ(c.request->text().size(), c.body.size());
    EXPECT_TRUE(c.request->text() == c.body);
    // Header names are looked up regardless of case.
    EXPECT_EQ(c.request->GetResponseHeader("x-echo-method").value_or(""), c.method);
    EXPECT_EQ(c.request->GetResponseHeader("X-ECHO-CUSTOM").value_or(""), "custom value");
    // Requests without a body must report 0 uploaded bytes, yet their upload progress still ends
    // at 1.
    EXPECT_EQ(c.request->uploadedBytes(), c.method == "POST" || c.method == "PUT" ? c.body.size() : 0u);
    EXPECT_FLOAT_EQ(c.request->downloadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(c.request->uploadProgress(), 1.0f);
  }
}

TEST_F(WebRequestTest, RequestHeadersAreSentAndUnsafeOnesRefused) {
  auto r = WebRequest::Get(Url("/headers"));
  EXPECT_TRUE(r->SetRequestHeader("User-Agent", "hearth test"));
  EXPECT_TRUE(r->SetRequestHeader("clientv", "1.2.3"));
  EXPECT_TRUE(r->SetRequestHeader("clientv", "1.2.4"));  // replaces, never doubles
  // A line break in the value would end this header and start another of the sender's choosing, so
  // the setter returns false and stores nothing.
  EXPECT_FALSE(r->SetRequestHeader("X-Bad", "x\r\nX-Injected: 1"));
  // A colon ends a header's name, so it cannot be part of one.
  EXPECT_FALSE(r->SetRequestHeader("X-Bad: y", "x"));
  EXPECT_FALSE(r->SetRequestHeader("", "x"));
  EXPECT_EQ(r->GetRequestHeader("CLIENTV").value_or(""), "1.2.4");
  Run(r);
  ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
  const std::string& seen = r->text();
  // Searching up to the line break pins the whole value, not just its beginning.
  EXPECT_NE(seen.find("User-Agent=hearth test\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("clientv=1.2.4\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("1.2.3"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("X-Injected"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("X-Bad"), std::string::npos) << seen;
}

TEST_F(WebRequestTest, RepeatedResponseHeadersAreJoined) {
  auto r = WebRequest::Get(Url("/twice"));
  Run(r);
  // Values are joined with a comma and a space, in the order they were sent.
  EXPECT_EQ(r->GetResponseHeader("x-twice").value_or(""), "a, b");
  EXPECT_EQ(r->GetResponseHeaders().at("X-Twice"), "a, b");
  // An absent header gives an empty optional, which differs from a header whose value is empty.
  EXPECT_FALSE(r->GetResponseHeader("X-Absent").has_value());
}

TEST_F(WebRequestTest, MultipartSectionsArriveWithNamesFilesAndTypes) {
  // The length is given because the data starts with a zero byte, which would otherwise end the
  // string at once. It also holds a line break followed by two dashes, the way a multipart
  // delimiter begins, so a body split at that point would fail the comparison.
  std::string binary("\x00\x01\xff\r\n--", 7);
  auto r = WebRequest::Post(Url("/form"), std::vector<MultipartSection>{
                                              {"file", binary, "record.dat", "multipart/form-data"},
                                              {"note", "plain field", "", ""},
                                          });
  Run(r);
  ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
  EXPECT_NE(r->text().find("file|record.dat|multipart/form-data|" + binary + "\n"), std::string::npos);
  // A section without a file name or type arrives with both fields empty, hence the three bars in
  // a row.
  EXPECT_NE(r->text().find("note|||plain field\n"), std::string::npos) << r->text();
  // The count covers the whole encoded body, with delimiters and part headers, so it exceeds the 7
  // bytes of data.
  EXPECT_GT(r->uploadedBytes(), binary.size());
}

TEST_F(WebRequestTest, RedirectsAreFollowedUpToThirtyTwo) {
  // Takes 32 redirects and ends on the 33rd response; one more hop, as requested below, fails the
  // request instead of returning the last redirect.
  auto ok = WebRequest::Get(Url("/hop/32"));
  Run(ok);
  EXPECT_EQ(ok->result(), WebRequestResult::Success) << ok->error();
  EXPECT_EQ(ok->text(), "arrived");
  EXPECT_EQ(ok->responseCode(), 200);
  // Headers are those of the last response only.
  EXPECT_FALSE(ok->GetResponseHeader("Location").has_value());

  auto tooMany = WebRequest::Get(Url("/hop/33"));
  Run(tooMany);
  EXPECT_EQ(tooMany->result(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(tooMany->error().empty());
}

TEST_F(WebRequestTest, StatusesFromFourHundredAreProtocolErrors) {
  struct Case {
    int status;
    // The 302 comes without a Location header, so there is nothing to follow and it ends as a
    // Success with its own code.
    WebRequestResult result;
  } cases[] = {{200, WebRequestResult::Success},       {204, WebRequestResult::Success},
               {302, WebRequestResult::Success},
               {400, WebRequestResult::ProtocolError}, {404, WebRequestResult::ProtocolError},
               {500, WebRequestResult::ProtocolError}, {503, WebRequestResult::ProtocolError}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    auto r = WebRequest::Get(Url("/status/" + std::to_string(c.status)));
    Run(r);
    EXPECT_EQ(r->responseCode(), c.status);
    EXPECT_EQ(r->result(), c.result);
    if (c.result == WebRequestResult::ProtocolError) {
      // Searching backwards from position 0 can match only at the start, so this tests that the
      // error begins with the status line.
      EXPECT_EQ(r->error().rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << r->error();
      EXPECT_EQ(r->text(), "status page");  // the error page stays readable
    } else {
      EXPECT_TRUE(r->error().empty()) << r->error();
    }
  }
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionError) {
  int port = hearth::test::FreePort("127.0.0.24");
  auto r = WebRequest::Get("http://127.0.0.24:" + std::to_string(port) + "/x");
  Run(r);
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  // No HTTP response came, so the code stays at 0.
  EXPECT_EQ(r->responseCode(), 0);
  EXPECT_FALSE(r->error().empty());
}

TEST_F(WebRequestTest, UnsupportedSchemeFailsCleanly) {
  auto r = WebRequest::Get("gopher://127.0.0.21/x");
  // The failure arrives through normal completion: the request still becomes done, so a caller
  // waiting on it does not hang.
  Run(r);
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
}

TEST_F(WebRequestTest, TimeoutAbandonsTheRequestAndZeroNeverTimesOut) {
  auto timed = WebRequest::Get(Url("/stall"));
  timed->SetTimeout(1);
  // The route stalls for 3 seconds and the limit is 1. The lower bound shows that the request did
  // wait, with 100 ms of slack for timer precision.
  auto start = std::chrono::steady_clock::now();
  Run(timed);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(timed->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(timed->error(), "Request timeout");
  EXPECT_GE(took, 900ms);

  // This reply takes 1.5 seconds, longer than the limit used above.
  auto patient = WebRequest::Get(Url("/slow"));
  patient->SetTimeout(0);
  Run(patient);
  EXPECT_EQ(patient->result(), WebRequestResult::Success) << patient->error();
  EXPECT_EQ(patient->text(), "slow but there");
}

// The limit applies to the size after decoding and is inclusive: 10000 bytes pass at 10000 and
// fail at 9999, although the compressed data is far smaller than either.
TEST_F(WebRequestTest, ADecodedBodyIsCappedAtTheLimit) {
  const uint64_t before = HttpClient::MaxDecodedSize();
  for (uint64_t limit : {uint64_t{10000}, uint64_t{9999}}) {
    SCOPED_TRACE(limit);
    HttpClient::SetMaxDecodedSize(limit);
    auto r = WebRequest::Get(Url("/gzip"));
    r->SetRequestHeader("Accept-Encoding", "gzip");
    Run(r);
    if (limit == 10000) {
      EXPECT_EQ(r->result(), WebRequestResult::Success) << r->error();
      EXPECT_EQ(r->text(), std::string(10000, 'z'));
    } else {
      EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
      EXPECT_NE(r->error().find("exceeds the limit of 9999 bytes"), std::string::npos) << r->error();
      EXPECT_LT(r->text().size(), 10000u);
    }
  }
  // The limit belongs to the client as a whole, not to one request, so it must be put back for the
  // tests that follow.
  HttpClient::SetMaxDecodedSize(before);
}

TEST_F(WebRequestTest, AbortEndsTheRequestAndTheCallbackRunsInTheNextPump) {
  auto r = WebRequest::Get(Url("/stall"));
  int calls = 0;
  r->SetCompleted([&](WebRequest& done) {
    ++calls;
    EXPECT_TRUE(done.IsDone());
  });
  r->Send();
  // One pump gets the request going; the stalled route makes sure it cannot finish here.
  HttpClient::Pump();
  EXPECT_FALSE(r->IsDone());
  r->Abort();
  EXPECT_TRUE(r->IsDone());
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(r->error(), "Request aborted");
  // Abort changes the state at once but does not call back from inside itself, so code that aborts
  // is not re-entered. The callback waits for the next pump.
  EXPECT_EQ(calls, 0);
  HttpClient::Pump();
  EXPECT_EQ(calls, 1);
  r->Abort();  // a second abort changes nothing
  HttpClient::Pump();
  EXPECT_EQ(calls, 1);
  // The aborted request must also have left the client's active set.
  EXPECT_EQ(HttpClient::ActiveCount(), 0u);
}

TEST_F(WebRequestTest, CompletionRunsOnThePumpingThreadOnlyAndOnce) {
  auto r = WebRequest::Get(Url("/echo"));
  std::thread::id ranOn;
  int calls = 0;
  r->SetCompleted([&](WebRequest&) {
    ranOn = std::this_thread::get_id();
    ++calls;
  });
  r->Send();
  // Time enough for a loopback reply, so a callback fired from a background thread would show up
  // here. The plain counter needs no lock as long as callbacks stay on this thread.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls, 0);  // nothing happens between pumps
  ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  // Further pumps must not deliver the completion again.
  for (int i = 0; i < 3; ++i) HttpClient::Pump();
  EXPECT_EQ(calls, 1);
}

// The last handle of the test goes away at the closing brace, so the client has to keep the
// request alive until its callback has run.
TEST_F(WebRequestTest, SentRequestLivesOnWithoutItsCreator) {
  bool done = false;
  std::string body;
  {
    auto r = WebRequest::Post(Url("/echo"), "kept alive");
    r->SetCompleted([&](WebRequest& req) {
      done = true;
      // Copied out because the request may be destroyed once the callback returns.
      body = req.text();
    });
    r->Send();
  }
  ASSERT_TRUE(PumpUntil([&] { return done; }));
  EXPECT_EQ(body, "kept alive");
}

TEST_F(WebRequestTest, WaitBlocksUntilDoneAndSetupIsFrozenAfterSend) {
  auto r = WebRequest::Get(Url("/echo"));
  r->Send();
  // The two setters refuse differently: this one reports false, while SetTimeout has no effect and
  // the value stays at its default of 0.
  EXPECT_FALSE(r->SetRequestHeader("X-Late", "1"));
  r->SetTimeout(1);
  EXPECT_EQ(r->timeout(), 0);
  r->Wait();
  EXPECT_TRUE(r->IsDone());
  EXPECT_EQ(r->result(), WebRequestResult::Success);
  // Must neither restart the request nor clear its finished state.
  r->Send();  // once only
  EXPECT_TRUE(r->IsDone());

  auto unsent = WebRequest::Get(Url("/echo"));
  unsent->Wait();  // returns at once instead of hanging
  EXPECT_FALSE(unsent->IsDone());
  // InProgress is also the result of a request that was never sent, so it does not prove that
  // anything is running.
  EXPECT_EQ(unsent->result(), WebRequestResult::InProgress);
}

// The callback runs inside a pump, and its Wait has to drive the second request from there.
// Pumping must therefore tolerate being entered again while it is delivering completions;
// otherwise this would hang.
TEST_F(WebRequestTest, CallbackMaySendAndWaitOnAnotherRequest) {
  std::string inner;
  auto outer = WebRequest::Get(Url("/echo"));
  outer->SetCompleted([&](WebRequest&) {
    auto next = WebRequest::Post(Url("/echo"), "nested");
    next->Send();
    next->Wait();
    inner = next->text();
  });
  outer->Send();
  ASSERT_TRUE(PumpUntil([&] { return !inner.empty(); }));
  EXPECT_EQ(inner, "nested");
}

}  // namespace
}  // namespace engine::net
