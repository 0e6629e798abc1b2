#pragma once
// An in-process cpp-httplib server on a loopback address for tests: routes are added before Start, it
// serves from its own threads, and the destructor stops it. Handlers that wait should poll stopping().
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace hearth::test {

class LoopbackHttpServer {
 public:
  // Plain HTTP.
  explicit LoopbackHttpServer(std::string address = "127.0.0.21");
  // HTTPS with the given PEM certificate chain and key.
  LoopbackHttpServer(std::string address, const std::string& certFile, const std::string& keyFile);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  httplib::Server& server() { return *server_; }
  // Binds a free port and starts serving; false if it cannot.
  bool Start();
  void Stop();
  int port() const { return port_; }
  std::string baseUrl() const;
  bool stopping() const { return stopping_; }
  // Sleeps up to `d`, returning early (false) once the server stops.
  bool SleepFor(std::chrono::milliseconds d) const;

 private:
  std::string address_;
  std::string scheme_ = "http";
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace hearth::test
