#pragma once
// One client connection of `hearth serve`, as it passes between the thread that waits for request heads
// and the workers that answer them.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "serve/request_head.h"

namespace hearth::serve {

struct Connection {
  explicit Connection(int socket) : fd(socket) {}
  ~Connection() { ::close(fd); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const int fd;
  std::string buffered;  // read from the socket, not yet taken by a request (the head, or what follows)
  HeadScan scan;         // of the head at the start of `buffered`
  std::chrono::steady_clock::time_point since;   // connected, or the previous request answered
  std::chrono::steady_clock::time_point headAt;  // the head complete, its body of known length still coming
  uint64_t served = 0;
  // Refused: the answer is out and the write side shut; what the client still sends is read and dropped
  // until it closes or this time, so that it reads the answer rather than a reset.
  bool lingering = false;
  std::chrono::steady_clock::time_point lingerUntil;
};

}  // namespace hearth::serve
