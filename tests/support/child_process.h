#pragma once
// A program started by a test: no shell between, output to a log file, and it goes away with the test
// (killed in the destructor, and sent SIGTERM by the kernel should the test process die first).
#include <sys/types.h>

#include <string>
#include <vector>

namespace hearth::test {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] with argv; standard output and error both go to `logFile`.
  bool Start(const std::vector<std::string>& argv, const std::string& logFile);
  // SIGTERM, then SIGKILL after `graceMs`; waits for the exit. Returns the exit status (-1 if killed).
  int Stop(int graceMs = 3000);
  bool Running();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
};

}  // namespace hearth::test
