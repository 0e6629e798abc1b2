#pragma once
// The stream the HTTP library reads one request from and writes its answer to: the bytes the head
// scan already read come first, then the socket. Reading the body is bounded in time and size.
#include <httplib.h>

#include <chrono>

#include "serve/connection.h"

namespace hearth::serve {

class ConnectionStream : public httplib::Stream {
 public:
  enum class Failure { None, TimedOut, TooLarge };

  // `mostBodyBytes`: what may be read past the head; `bodyDeadline`: when reading must be done.
  ConnectionStream(Connection& connection, uint64_t mostBodyBytes, std::chrono::steady_clock::time_point bodyDeadline,
                   std::chrono::milliseconds writeTimeout);
  ~ConnectionStream() override;  // leaves what was not read in the connection's buffer

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return c_.fd; }

  Failure failure() const { return failure_; }
  bool headTaken() const { return consumed_ >= c_.scan.headBytes; }

 private:
  int MillisecondsLeft() const;

  Connection& c_;
  size_t taken_ = 0;  // of c_.buffered
  uint64_t consumed_ = 0;
  const uint64_t mostBytes_;  // head and body
  const std::chrono::steady_clock::time_point deadline_;
  const std::chrono::milliseconds writeTimeout_;
  Failure failure_ = Failure::None;
};

}  // namespace hearth::serve
