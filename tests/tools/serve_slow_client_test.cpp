// `hearth serve` keeps answering while many slow clients hold connections: more of them than it has
// workers, and more than it keeps waiting.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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
  std::string line;   // sent every half second; nothing when empty
  std::vector<std::string> extraArgs;
  bool allStayOpen;  // every slow client still connected when the fresh one is answered
};

// True while the peer has neither closed nor reset the connection.
bool StillOpen(int fd) {
  char byte;
  ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// 200 slow clients (the server has 64 workers at most) connect and then dribble; the header time-out is
// far longer than the test, so none of them is timed out meanwhile. A request from a client that keeps
// pace is still answered.
void ExpectAnsweredWhileClientsDribble(const SlowClients& kind) {
  SCOPED_TRACE(kind.what);
  hearth::test::TempDir dir;
  hearth::test::WriteFile(dir.path() / "root" / "online.txt", "return {}\n");
  std::vector<std::string> args = {"--header-timeout", "600"};
  args.insert(args.end(), kind.extraArgs.begin(), kind.extraArgs.end());
  ServeProcess server(ServeProcess::Options{(dir.path() / "root").string(), "127.0.0.23", 0, "", args});
  ASSERT_TRUE(server.ok()) << server.error();

  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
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
    for (int round = 0; round < 240 && !done && !kind.line.empty(); ++round) {  // at most two minutes
      for (int fd : slow) ::send(fd, kind.line.data(), kind.line.size(), MSG_NOSIGNAL);
      for (int i = 0; i < 50 && !done; ++i) std::this_thread::sleep_for(10ms);
    }
  });

  auto r = WebRequest::Get(server.baseUrl() + "/online.txt");
  r->Send();
  const bool answered = PumpUntil([&] { return r->IsDone(); }, 30s);
  int open = 0;
  for (int fd : slow) open += StillOpen(fd);
  done = true;
  dribble.join();
  for (int fd : slow) ::close(fd);
  ASSERT_TRUE(answered) << "no answer while slow clients hold connections";
  EXPECT_EQ(r->responseCode(), 200) << r->error();
  EXPECT_EQ(r->text(), "return {}\n");
  if (kind.allStayOpen) {
    EXPECT_EQ(open, 200) << "the slow clients were let go rather than outlasted";
  }
}

TEST(ServeSlowClients, ManySlowClientsDoNotKeepOthersWaiting) {
  for (const SlowClients& kind : {
           // A request whose headers never end.
           SlowClients{"partial headers", "GET /online.txt HTTP/1.1\r\nHost: x\r\n", "X-Slow: 1\r\n", {}, true},
           // Lines that never make a request.
           SlowClients{"bad lines", "", "BAD\r\n", {}, true},
           // A body that never ends.
           SlowClients{"partial body", "POST /analytics HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n{", " ",
                       {"--read-timeout", "600"}, true},
           // Connected and silent.
           SlowClients{"silent", "", "", {}, true},
           // More than the server keeps waiting: the ones that waited longest make room for the new one.
           SlowClients{"past the connection limit", "GET /online.txt HTTP/1.1\r\n", "X-Slow: 1\r\n",
                       {"--max-connections", "100"}, false},
       })
    ExpectAnsweredWhileClientsDribble(kind);
}

}  // namespace
