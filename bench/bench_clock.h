#pragma once
// Wall-clock helpers, a child-process timer and an instruction counter shared by the process benchmarks.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace hearth::bench {

inline double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Runs argv (no shell) with output to /dev/null; the exit code, or -1. `peakResidentKiB` receives the
// child's own peak resident size.
inline int Spawn(const std::vector<std::string>& argv, long* peakResidentKiB = nullptr) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (peakResidentKiB) *peakResidentKiB = usage.ru_maxrss;  // this child's own peak
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline constexpr const char* kValgrind = "/usr/bin/valgrind";

inline bool HaveValgrind() { return ::access(kValgrind, X_OK) == 0; }

// Instructions a whole process runs (its dynamic loading included), counted by callgrind, which writes
// its profile to `profile` (kept for callgrind_annotate). -1 without valgrind or when the run fails.
inline long long CountInstructions(const std::vector<std::string>& argv, const std::string& profile) {
  if (!HaveValgrind()) return -1;
  std::vector<std::string> command = {kValgrind, "--tool=callgrind", "--callgrind-out-file=" + profile};
  command.insert(command.end(), argv.begin(), argv.end());
  if (Spawn(command) != 0) return -1;
  std::ifstream in(profile);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) return std::stoll(line.substr(line.find(':') + 1));
  return -1;
}

}  // namespace hearth::bench
