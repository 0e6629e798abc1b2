#pragma once
// Where `hearth serve`'s connections wait for their next request. One thread reads the heads of all
// waiting connections as their bytes come, within the limits, and the bodies whose length the head
// gives; a connection goes to a worker only once its request is in, and comes back after the answer if
// it stays open. A client that sends slowly, or not at all, so holds a socket and a buffer, never a
// worker; past the connection limit, or past the memory the buffers may take together, the one that
// has waited longest is closed, so a new client always gets its turn.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "serve/connection.h"

namespace hearth::serve {

struct HubLimits {
  HeadLimits head;
  std::chrono::milliseconds headerTimeout;     // for a whole head, from connecting or the previous answer
  std::chrono::milliseconds keepAliveTimeout;  // for the first byte of the next request
  std::chrono::milliseconds readTimeout;       // for a body, from its head
  size_t workers;                              // started as requests come, up to this many
  size_t maxConnections;                       // waiting for a head; as many ready ones may queue
};

class ConnectionHub {
 public:
  enum class After { KeepOpen, Close, Refused };
  // Answers the request whose head is at the start of the connection's buffer, on a worker.
  using Answer = std::function<After(Connection&)>;

  ConnectionHub(HubLimits limits, Answer answer);
  ~ConnectionHub();
  ConnectionHub(const ConnectionHub&) = delete;
  ConnectionHub& operator=(const ConnectionHub&) = delete;

  void Add(int socket);  // an accepted connection; the hub owns it from now on
  void Stop();           // closes every connection once the running answers are done

 private:
  using Owned = std::unique_ptr<Connection>;
  void Wait();  // the thread that reads heads
  void Work();  // a worker
  // On the waiting thread: what comes of the bytes read so far; false when the connection is done with.
  bool Examine(Owned& c, std::chrono::steady_clock::time_point now);
  std::chrono::steady_clock::time_point Due(const Connection& c) const;  // when waiting for it ends
  void Evict();  // the longest waiting, past the limits
  void Refuse(Connection& c, int status, const char* why);
  void ToWorker(Owned c);
  void Back(Owned c);  // from a worker or the acceptor
  void Wake();

  const HubLimits limits_;
  const Answer answer_;
  const int wake_;  // eventfd

  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<Owned> arriving_;  // to the waiting thread
  std::deque<Owned> ready_;      // to the workers
  size_t readyBytes_ = 0;        // their buffers
  std::condition_variable work_;
  size_t idle_ = 0;
  std::vector<std::thread> workers_;

  std::vector<Owned> waiting_;  // the waiting thread's own
  std::thread waiter_;
};

}  // namespace hearth::serve
