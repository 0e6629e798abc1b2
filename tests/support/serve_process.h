#pragma once
// `hearth serve` as a child process of a test: started on a loopback address of the test's choosing,
// ready once it answers, stopped in the destructor.
#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_support.h"

namespace hearth::test {

class ServeProcess {
 public:
  struct Options {
    std::string root;
    std::string address = "127.0.0.22";
    int port = 0;              // 0: any free port
    std::string faultsJson;    // written to a file and passed with --faults when not empty
    std::vector<std::string> extraArgs;
  };

  explicit ServeProcess(Options options);
  ~ServeProcess();
  ServeProcess(const ServeProcess&) = delete;
  ServeProcess& operator=(const ServeProcess&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  std::string baseUrl() const;
  // Everything the server printed so far.
  std::string output() const;
  // Waits until the output holds `text` (the server logs a request after answering it); false at the
  // deadline.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // SIGTERM and wait; the exit status.
  int Stop();

 private:
  Options options_;
  TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
  bool ok_ = false;
  std::string error_;
};

}  // namespace hearth::test
