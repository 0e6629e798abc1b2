// `hearth serve` as a separate process, the way tests and developers run it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/net/web_request.h"
#include "serve/envelope_cipher.h"
#include "support/pump_until.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace hearth::serve {
namespace {

namespace fs = std::filesystem;
using engine::net::WebRequest;
using engine::net::WebRequestResult;
using hearth::test::PumpUntil;
using hearth::test::RunCommand;
using hearth::test::ServeProcess;
using hearth::test::TempDir;
using hearth::test::WriteFile;
using namespace std::chrono_literals;

// Sends the request and pumps until it is done, for at most 20 seconds. A time-out is an EXPECT
// failure, so the test goes on and still gets the request back to look at. Headers and time-outs
// must be set before the call, because the sending happens here.
std::shared_ptr<WebRequest> Finish(std::shared_ptr<WebRequest> r) {
  r->Send();
  EXPECT_TRUE(PumpUntil([&] { return r->IsDone(); }, 20s));
  return r;
}

// What the server answers to a request sent byte for byte, with no client cleaning up the path.
std::string RawStatusLine(int port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.22", &a.sin_addr);
  std::string reply;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    // The path goes in exactly as given, so dot segments and percent escapes reach the server.
    std::string req = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    (void)!::write(fd, req.data(), req.size());
    char buf[512];
    // One read is enough here, as only the first line of the reply is used.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) reply.assign(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // With no line end in the reply, find gives npos and the whole reply is returned. After a failed
  // connect that is an empty string, which fails the caller's comparison.
  return reply.substr(0, reply.find("\r\n"));
}

// Opens a blocking connection that the caller must close. The check is EXPECT rather than ASSERT
// because ASSERT returns without a value and cannot be used in a function that returns one.
int ConnectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.22", &a.sin_addr);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  return fd;
}

// Everything the server sends until it closes the connection (or the deadline passes).
std::string ReadUntilClosed(int fd, std::chrono::seconds limit = 20s) {
  std::string reply;
  auto deadline = std::chrono::steady_clock::now() + limit;
  // The poll waits at most 100 ms, so the deadline is looked at again even while the server sends
  // nothing.
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero is an orderly close and a negative value an error such as a reset. Both end the reply,
    // and what came before is kept.
    if (n <= 0) break;
    reply.append(buf, static_cast<size_t>(n));
  }
  return reply;
}

// Each test gets its own temporary folder with a small tree to serve, and starts its own server
// process on it through Start, with the faults and options that test needs.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() / "root";
    // 30 bytes long; the length checks in the tests below depend on it.
    WriteFile(root_ / "online.txt", "return { app_ver = \"1.2.10\" }\n");
    WriteFile(root_ / "Android" / "catalog_1.hash", "0123456789abcdef0123456789abcdef");
    // Lies beside the served folder, not in it, so one ".." too many in a path would reach it.
    WriteFile(dir_.path() / "outside.txt", "secret");
    fs::create_symlink(dir_.path() / "outside.txt", root_ / "link.txt");
    // The byte at offset i is the digit i % 10, so the text of a partial answer shows where in the
    // file it was taken from.
    for (int i = 0; i < 100; ++i) digits_ += static_cast<char>('0' + i % 10);
    WriteFile(root_ / "digits.bin", digits_);
  }

  // No port is fixed: the tests take the address from baseUrl() or port() of the returned process.
  // A failed start is reported here with the server's own error.
  std::unique_ptr<ServeProcess> Start(const std::string& faults = "", std::vector<std::string> extra = {}) {
    auto p = std::make_unique<ServeProcess>(
        ServeProcess::Options{root_.string(), "127.0.0.22", 0, faults, std::move(extra)});
    EXPECT_TRUE(p->ok()) << p->error();
    return p;
  }

  TempDir dir_;
  fs::path root_;
  std::string digits_;
};

// Exit code 2 stands for a command line that is wrong in itself, 1 for a well-formed one that
// names a folder or file the server cannot use.
TEST_F(ServeTest, HelpAndBadCommandLines) {
  auto help = RunCommand(std::string(HEARTH_BINARY) + " serve --help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"--root", "--listen", "--update-answer", "--faults", "status", "stall_seconds",
                           "close_after_bytes", "extra_length", "times", "/check_update", "/releases", "--max-body",
                           "--max-headers", "--max-header-bytes", "--read-timeout", "--keep-alive-timeout",
                           "--keep-alive-max", "--workers", "--max-connections"})
    EXPECT_NE(help.output.find(word), std::string::npos) << word;

  struct Case {
    std::string args;
    int exitCode;
    const char* says;
  } cases[] = {
      {"", 2, "--root DIR is required"},
      {"--root " + root_.string() + " --listen localhost", 2, "--listen"},
      {"--root " + root_.string() + " --listen 127.0.0.22:70000", 2, "--listen"},
      {"--root " + root_.string() + " --update-answer yes", 2, "true or false"},
      {"--root " + root_.string() + " --bogus", 2, "unknown option --bogus"},
      {"--root " + (dir_.path() / "absent").string() + " --listen 127.0.0.22:0", 1, "is not a folder"},
      {"--root " + root_.string() + " --faults " + (dir_.path() / "none.json").string(), 1, "cannot read"},
      {"--root " + root_.string() + " --max-body 0", 2, "--max-body takes a whole number from 1"},
      {"--root " + root_.string() + " --max-headers lots", 2, "--max-headers takes a whole number"},
      {"--root " + root_.string() + " --read-timeout 0", 2, "--read-timeout takes seconds, from 0.05 to 3600"},
  };
  // Every command here must be refused, since RunCommand reports an exit code and a server that
  // started would go on running.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    auto r = RunCommand(std::string(HEARTH_BINARY) + " serve " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

TEST_F(ServeTest, ServesFilesWithValidatorsAndLengths) {
  auto server = Start();
  auto get = Finish(WebRequest::Get(server->baseUrl() + "/Android/catalog_1.hash"));
  ASSERT_EQ(get->result(), WebRequestResult::Success) << get->error();
  EXPECT_EQ(get->text(), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(get->GetResponseHeader("Content-Length").value_or(""), "32");
  // Kept for the conditional request below, which must send back the same validator, quotes
  // included.
  std::string etag = get->GetResponseHeader("ETag").value_or("");
  EXPECT_EQ(etag.front(), '"');
  EXPECT_NE(get->GetResponseHeader("Last-Modified").value_or("").find(" GMT"), std::string::npos);

  auto head = Finish(WebRequest::Head(server->baseUrl() + "/online.txt"));
  EXPECT_EQ(head->responseCode(), 200);
  // HEAD announces the length GET would have, 30, but no body byte may follow.
  EXPECT_EQ(head->GetResponseHeader("Content-Length").value_or(""), "30");
  EXPECT_EQ(head->downloadedBytes(), 0u);

  // Built first and finished later, so that the header is in place before the request is sent.
  auto unchanged = WebRequest::Get(server->baseUrl() + "/Android/catalog_1.hash");
  unchanged->SetRequestHeader("If-None-Match", etag);
  Finish(unchanged);
  EXPECT_EQ(unchanged->responseCode(), 304);

  auto missing = Finish(WebRequest::Get(server->baseUrl() + "/nope.bundle"));
  EXPECT_EQ(missing->responseCode(), 404);
  // An answer with an error status is a ProtocolError; ConnectionError is for transfers that
  // break, as in the fault tests.
  EXPECT_EQ(missing->result(), WebRequestResult::ProtocolError);
}

// Range requests against a 100-byte file, whose last valid offset is 99. A range that cannot be
// honoured gives either 416 or the whole file, depending on the reason.
TEST_F(ServeTest, AnswersByteRanges) {
  auto server = Start();
  // Fetches the current ETag, which the matching If-Range case needs.
  auto probe = Finish(WebRequest::Head(server->baseUrl() + "/digits.bin"));
  std::string etag = probe->GetResponseHeader("ETag").value_or("");
  struct Case {
    std::string range;
    // Sent as If-Range only when not empty.
    std::string ifRange;
    int status;
    std::string body;
    // Empty means the answer must have no Content-Range header at all.
    std::string contentRange;
  } cases[] = {
      {"bytes=0-9", "", 206, digits_.substr(0, 10), "bytes 0-9/100"},
      {"bytes=95-", "", 206, digits_.substr(95), "bytes 95-99/100"},
      {"bytes=-3", "", 206, digits_.substr(97), "bytes 97-99/100"},
      {"bytes=90-200", "", 206, digits_.substr(90), "bytes 90-99/100"},
      {"bytes=100-", "", 416, "", "bytes */100"},
      {"bytes=0-1,5-6", "", 200, digits_, ""},
      {"bytes=10-", etag, 206, digits_.substr(10), "bytes 10-99/100"},
      {"bytes=10-", "\"stale\"", 200, digits_, ""},
  };
  // An end past the file is clipped, so 90-200 gives 90-99. A start at 100 is just past the last
  // byte and gives 416. Two ranges in one request are answered with the whole file, and so is a
  // range whose If-Range no longer matches the file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range + " " + c.ifRange);
    auto r = WebRequest::Get(server->baseUrl() + "/digits.bin");
    r->SetRequestHeader("Range", c.range);
    if (!c.ifRange.empty()) r->SetRequestHeader("If-Range", c.ifRange);
    Finish(r);
    EXPECT_EQ(r->responseCode(), c.status);
    EXPECT_EQ(r->text(), c.body);
    EXPECT_EQ(r->GetResponseHeader("Content-Range").value_or(""), c.contentRange);
    EXPECT_EQ(r->GetResponseHeader("Content-Length").value_or(""), std::to_string(c.body.size()));
  }
}

TEST_F(ServeTest, NeverServesAnythingOutsideTheFolder) {
  auto server = Start();
  // The last path hides its dots as %2e, so the check has to hold after decoding too. These go
  // through RawStatusLine because an ordinary client may resolve the dots before sending.
  for (const char* path : {"/../outside.txt", "/Android/../../outside.txt", "/%2e%2e/outside.txt"}) {
    SCOPED_TRACE(path);
    std::string line = RawStatusLine(server->port(), path);
    EXPECT_EQ(line.substr(0, 12), "HTTP/1.1 403") << line;
  }
  // The path itself is plain and lies inside the folder; only following the link leads out of it.
  // A check of the path's text alone would let this one through.
  auto link = Finish(WebRequest::Get(server->baseUrl() + "/link.txt"));
  EXPECT_EQ(link->responseCode(), 403);
  EXPECT_EQ(link->text().find("secret"), std::string::npos);
  // The server's log comes by another way than its reply and may arrive later, hence the wait.
  EXPECT_TRUE(server->WaitForOutput("outside the served folder")) << server->output();
}

TEST_F(ServeTest, UpdateCheckRepliesWithTheEncryptedEnvelope) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    auto server = Start("", {"--update-answer", answer ? "true" : "false"});
    // The comma before the closing brace means this is not strict JSON, and the server must still
    // accept it.
    std::string params = R"({"locale":"1.2.3","platform":"Android","appver":"1020300","country_id":"CN",})";
    std::string data = EncryptEnvelope(params);
    std::string escaped;
    // Base64 text can contain "+", which a query string reads as a space, so it has to be escaped
    // for the data to decrypt.
    for (char c : data) escaped += c == '+' ? std::string("%2B") : std::string(1, c);
    for (const char* endpoint : {"/check_update", "/releases"}) {
      auto r = Finish(WebRequest::Get(server->baseUrl() + endpoint + "?data=" + escaped));
      ASSERT_EQ(r->result(), WebRequestResult::Success) << r->error();
      std::string expected = std::string(R"({"code":0,"message":"","data":)") + (answer ? "true" : "false") + "}";
      // Both directions use the project's own cipher here, so a mistake made alike in both would
      // not show. The openssl run below is the independent check.
      EXPECT_EQ(DecryptEnvelope(r->text()).value_or(""), expected);

      // The same bytes through openssl: AES-256-CBC, PKCS#7, Base64 with the default key and vector.
      TempDir tmp;
      WriteFile(tmp.path() / "reply.b64", r->text());
      // -A takes the Base64 as a single line. od and tr turn the key and vector texts into the hex
      // digits that -K and -iv expect, and the single quotes keep the shell from expanding signs
      // in them.
      auto plain = RunCommand(
          "openssl enc -d -aes-256-cbc -base64 -A -in '" + (tmp.path() / "reply.b64").string() +
          "' -K $(printf '%s' 'Tg7#Lm2qXw9!Hr5zPb3&Yc8nVd1$Fs6j' | od -An -tx1 | tr -d ' \\n') "
          "-iv $(printf '%s' 'Wq5tRz81Kp0vNd27' | od -An -tx1 | tr -d ' \\n')");
      EXPECT_EQ(plain.exitCode, 0) << plain.output;
      EXPECT_EQ(plain.output, expected);
    }
    // The server prints the decrypted parameters, which shows that it read the query and did not
    // just send a fixed reply.
    EXPECT_TRUE(server->WaitForOutput("\"country_id\":\"CN\"")) << server->output();
  }
}

TEST_F(ServeTest, PlaysTheFaultsOfTheFaultFile) {
  auto server = Start(R"({
    "/online.txt": {"status": 503, "times": 2},
    "/Android/catalog_1.hash": {"stall_seconds": 2},
    "/digits.bin": {"close_after_bytes": 40}
  })");
  // A status fault for the first two requests, then the file.
  for (int i = 0; i < 3; ++i) {
    // Requests 0 and 1 use up the two faults, and request 2 gets the file.
    auto r = Finish(WebRequest::Get(server->baseUrl() + "/online.txt"));
    EXPECT_EQ(r->responseCode(), i < 2 ? 503 : 200) << i;
  }
  auto stalled = WebRequest::Get(server->baseUrl() + "/Android/catalog_1.hash");
  // One second, shorter than the two-second stall, so the client gives up before the server
  // answers.
  stalled->SetTimeout(1);
  Finish(stalled);
  EXPECT_EQ(stalled->error(), "Request timeout");

  auto cut = Finish(WebRequest::Get(server->baseUrl() + "/digits.bin"));
  EXPECT_EQ(cut->result(), WebRequestResult::ConnectionError);
  // The announced length stays 100 although the connection closes after 40 bytes, and that gap is
  // how the client knows the transfer broke.
  EXPECT_EQ(cut->downloadedBytes(), 40u);
  EXPECT_EQ(cut->expectedDownloadBytes(), 100u);
}

TEST_F(ServeTest, LyingLengthLeavesTheClientShort) {
  auto server = Start(R"({"/online.txt": {"extra_length": 1000}})");
  auto r = Finish(WebRequest::Get(server->baseUrl() + "/online.txt"));
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  // The file's 30 bytes plus the 1000 that never come. The real bytes all arrive and stay
  // readable, yet the result must be an error.
  EXPECT_EQ(r->expectedDownloadBytes(), 1030u);
  EXPECT_EQ(r->text(), "return { app_ver = \"1.2.10\" }\n");
}

TEST_F(ServeTest, RefusesRequestsPastItsLimitsAndGoesOn) {
  // Small limits let every case pass them with little data, and one-second time-outs keep the two
  // stalled cases short.
  auto server = Start("", {"--max-body", "100000", "--max-headers", "20", "--max-header-bytes", "4096",
                           "--header-timeout", "1", "--read-timeout", "1"});
  std::string headers;
  // 21 lines, and the Host line on top, against a limit of 20.
  for (int i = 0; i < 21; ++i) headers += "X-Extra-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    const char* what;
    std::string sent;
    const char* status;
    const char* says;
  } cases[] = {
      {"too many headers", "GET /online.txt HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n", "431", "more than 20 header lines"},
      {"headers too large", "GET /online.txt HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(5000, 'a') + "\r\n\r\n", "431",
       "larger than 4096 bytes"},
      {"a 1 GiB body announced", "POST /analytics HTTP/1.1\r\nHost: x\r\nContent-Length: 1073741824\r\n\r\n", "413",
       "request body larger than 100000 bytes"},
      {"headers that stop coming", "GET /online.txt HTTP/1.1\r\nHost: x\r\n", "408", "did not arrive in time"},
      {"a body that stops coming", "POST /analytics HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"events\"", "408",
       "the request's body did not arrive in time"},
  };
  // The big header is a single line, so only the size limit can catch it. The 1 GiB case sends no
  // body at all: the announced length is enough to refuse it. The last case sends 9 of the 100
  // bytes it promised and then waits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int fd = ConnectTo(server->port());
    ASSERT_EQ(::send(fd, c.sent.data(), c.sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.sent.size()));
    std::string reply = ReadUntilClosed(fd);
    ::close(fd);
    EXPECT_EQ(reply.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << reply;
    EXPECT_NE(reply.find(c.says), std::string::npos) << reply;
  }

  // A chunked body that never ends, sent as fast as the server takes it: refused once past the limit.
  {
    int fd = ConnectTo(server->port());
    // A chunked request announces no length, so the limit can only be applied while the body is
    // arriving.
    const std::string head = "POST /analytics HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    ASSERT_EQ(::send(fd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    std::atomic<bool> answered{false};
    // Sending runs on its own thread because send blocks once the server stops reading, while the
    // reply has to be read at the same time.
    std::thread sender([&] {
      // The chunk size is written in hex: 10000 is 65536 bytes. No zero-sized chunk follows, so
      // the body never ends.
      const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
      for (int i = 0; i < 16384 && !answered; ++i)  // at most 1 GiB
        if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
    });
    std::string reply;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    // Stops at the end of the reply's head and does not wait for the close.
    while (reply.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      reply.append(buf, static_cast<size_t>(n));
    }
    // The order matters: the flag ends the loop, the shutdown wakes a send that is still blocked,
    // and only after the join is the descriptor closed, so the thread never uses a closed one.
    answered = true;
    ::shutdown(fd, SHUT_RDWR);
    sender.join();
    ::close(fd);
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 413") << reply;
  }

  // None of it stopped the server.
  auto r = Finish(WebRequest::Get(server->baseUrl() + "/online.txt"));
  EXPECT_EQ(r->responseCode(), 200);
  // The count in the message is the configured limit, not the number of lines received.
  EXPECT_TRUE(server->WaitForOutput("refused a request: 431 (more than 20 header lines)")) << server->output();
}

TEST_F(ServeTest, KeptConnectionsServeSeveralRequestsUpToTheLimit) {
  auto server = Start("", {"--keep-alive-max", "2"});
  int fd = ConnectTo(server->port());
  // Three requests at once on one connection: two answered, then the connection closes.
  std::string three;
  for (int i = 0; i < 3; ++i) three += "GET /online.txt HTTP/1.1\r\nHost: x\r\n\r\n";
  // All three go out before any answer is read, so the server also has to keep requests apart that
  // arrive together.
  ASSERT_EQ(::send(fd, three.data(), three.size(), MSG_NOSIGNAL), static_cast<ssize_t>(three.size()));
  std::string reply = ReadUntilClosed(fd);
  ::close(fd);
  size_t answers = 0;
  // Each search starts one past the last hit, so every status line is counted once.
  for (size_t at = reply.find("HTTP/1.1 200"); at != std::string::npos; at = reply.find("HTTP/1.1 200", at + 1)) ++answers;
  EXPECT_EQ(answers, 2u) << reply;
  EXPECT_NE(reply.find("Connection: close"), std::string::npos) << reply;
}

TEST_F(ServeTest, ExitsCleanlyOnSigterm) {
  auto server = Start();
  // The idle connection must not hold up the exit.
  auto r = Finish(WebRequest::Get(server->baseUrl() + "/online.txt"));  // leaves a keep-alive connection
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(server->Stop(), 0) << "a clean exit, not the kill after the grace time";
}

}  // namespace
}  // namespace hearth::serve
