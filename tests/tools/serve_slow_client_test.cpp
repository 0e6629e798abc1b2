// `hearth serve` keeps answering while more slow clients than it has workers dribble out headers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/net/web_request.h"
#include "support/pump_until.h"
#include "support/serve_process.h"
#include "support/test_support.h"

namespace {

using engine::net::WebRequest;
using hearth::test::PumpUntil;
using hearth::test::ServeProcess;
using namespace std::chrono_literals;

struct SlowClients {
  const char* what;
  std::string start;  // sent once on connecting
  std::string line;   // sent every 100 ms
};

// More slow clients than the server has workers (32), each sending `line` now and then: a request from
// a client that keeps pace is still answered.
void ExpectAnsweredWhileClientsDribble(const SlowClients& kind) {
  SCOPED_TRACE(kind.what);
  hearth::test::TempDir dir;
  hearth::test::WriteFile(dir.path() / "root" / "online.txt", "return {}\n");
  ServeProcess server(ServeProcess::Options{(dir.path() / "root").string(), "127.0.0.23", 0, "", {"--header-timeout", "1"}});
  ASSERT_TRUE(server.ok()) << server.error();

  std::vector<int> slow;
  for (int i = 0; i < 40; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(server.port()));
    inet_pton(AF_INET, "127.0.0.23", &a.sin_addr);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    if (!kind.start.empty()) ::send(fd, kind.start.data(), kind.start.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  std::atomic<bool> done{false};
  std::thread dribble([&] {
    for (int round = 0; round < 600 && !done; ++round) {  // at most a minute
      for (int fd : slow) ::send(fd, kind.line.data(), kind.line.size(), MSG_NOSIGNAL);
      std::this_thread::sleep_for(100ms);
    }
  });

  auto r = WebRequest::Get(server.baseUrl() + "/online.txt");
  r->Send();
  const bool answered = PumpUntil([&] { return r->IsDone(); }, 60s);
  done = true;
  dribble.join();
  for (int fd : slow) ::close(fd);
  ASSERT_TRUE(answered) << "no answer while slow clients hold connections";
  EXPECT_EQ(r->responseCode(), 200) << r->error();
  EXPECT_EQ(r->text(), "return {}\n");
}

TEST(ServeSlowClients, PartialHeadersOrBadLinesDoNotHoldEveryWorker) {
  // A request whose headers never end; and one bad request line after another, each answered with 400
  // on a connection that stays open (also what a slow client's request turns into once a read of it
  // times out).
  for (const SlowClients& kind : {SlowClients{"partial headers", "GET /online.txt HTTP/1.1\r\nHost: x\r\n", "X-Slow: 1\r\n"},
                                  SlowClients{"bad lines", "", "BAD\r\n"}})
    ExpectAnsweredWhileClientsDribble(kind);
}

}  // namespace
