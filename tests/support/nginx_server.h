#pragma once
// The system's nginx as a real content server for tests and benchmarks: its own prefix folder with the
// configuration, pid, logs and temporary paths, one process (no master, no daemon) on a loopback address
// of its own, serving a folder. Nothing of a system-wide nginx is read or touched.
#include <memory>
#include <string>

#include "support/child_process.h"
#include "support/test_support.h"

namespace hearth::test {

class NginxServer {
 public:
  struct Options {
    std::string root;                     // the folder served at "/"
    std::string address = "127.0.0.23";
    std::string extraServerConfig;        // more directives inside server { }, e.g. a throttled location
    int port = 0;                         // 0: a free port picked at start
  };

  explicit NginxServer(Options options);
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  // False when nginx is missing or did not come up; error() says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // "http://127.0.0.23:PORT"
  std::string baseUrl() const;
  int port() const { return port_; }
  const std::string& address() const { return options_.address; }
  // What nginx wrote to its error log.
  std::string errorLog() const;

  static constexpr const char* kBinary = "/usr/sbin/nginx";

 private:
  bool StartOnce();

  Options options_;
  TempDir prefix_;
  ChildProcess process_;
  int port_ = 0;
  bool ok_ = false;
  std::string error_;
};

}  // namespace hearth::test
