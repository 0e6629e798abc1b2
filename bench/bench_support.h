#pragma once
// Shared pieces of the peer benchmarks: a temporary folder removed at exit, best-of-3 timing of an
// in-process call and of a shell command, generated inputs, and the result line
// "name: hearth X MB/s, peer Y MB/s, ratio Z".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace hearth::bench {

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    for (;;) {
      path_ = std::filesystem::temp_directory_path() / ("hearth-bench-" + std::to_string(rd()));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) break;
    }
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Best (smallest) wall-clock seconds of three runs; `before` runs untimed ahead of each.
inline double BestOf3(const std::function<void()>& run, const std::function<void()>& before = {}) {
  double best = 1e300;
  for (int i = 0; i < 3; ++i) {
    if (before) before();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  return best;
}

struct PairTimes {
  double peer;
  double ours;
};

// Best of three for the peer and for hearth, the runs taken in turn (peer, hearth, peer, ...) so that a
// noisy phase of the machine falls on both alike; `before` runs untimed ahead of each hearth run.
inline PairTimes BestOf3Pair(const std::function<void()>& peer, const std::function<void()>& ours,
                             const std::function<void()>& before = {}) {
  PairTimes best{1e300, 1e300};
  auto time = [](const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (int i = 0; i < 3; ++i) {
    best.peer = std::min(best.peer, time(peer));
    if (before) before();
    best.ours = std::min(best.ours, time(ours));
  }
  return best;
}

inline void System(const std::string& command) {
  const int rc = std::system(command.c_str());
  if (rc != 0) throw std::runtime_error("peer command failed (" + std::to_string(rc) + "): " + command);
}

inline double BestOf3Command(const std::string& command) {
  return BestOf3([&] { System(command); });
}

// Resident memory of this process in KiB, from /proc/self/status; -1 when it cannot be read.
inline long VmRssKiB() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kib = 0;
      in >> kib;
      return kib;
    }
    std::getline(in, key);
  }
  return -1;
}

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

inline void Report(const char* name, uint64_t bytes, double oursSeconds, double peerSeconds) {
  const double ours = static_cast<double>(bytes) / 1e6 / oursSeconds;
  const double peer = static_cast<double>(bytes) / 1e6 / peerSeconds;
  std::printf("%s: hearth %.1f MB/s, peer %.1f MB/s, ratio %.2f\n", name, ours, peer, ours / peer);
  std::fflush(stdout);
}

// The figures twice: as measured, and with the peer's process start-up (timed on a tiny input in the
// same run) taken out of the peer's time, since hearth's own start-up is not in its time either.
inline void ReportWithStartup(const char* name, uint64_t bytes, double oursSeconds, double peerSeconds,
                              double peerStartupSeconds) {
  Report(name, bytes, oursSeconds, peerSeconds);
  const double peerWork = std::max(peerSeconds - peerStartupSeconds, 1e-9);
  const double ours = static_cast<double>(bytes) / 1e6 / oursSeconds;
  const double peer = static_cast<double>(bytes) / 1e6 / peerWork;
  std::printf("%s (peer start-up %.1f ms taken out): hearth %.1f MB/s, peer %.1f MB/s, ratio %.2f\n", name,
              peerStartupSeconds * 1e3, ours, peer, ours / peer);
  std::fflush(stdout);
}

// Compressible, not trivial text: pseudo-random words of a fixed vocabulary with a skewed frequency, in
// lines and sentences.
inline std::string WordsText(size_t size, uint32_t seed = 20240131) {
  std::mt19937 rng(seed);
  std::vector<std::string> vocabulary;
  const char* letters = "etaoinshrdlucmfwypvbgkjqxz";
  for (int i = 0; i < 4000; ++i) {
    const int len = 2 + static_cast<int>(rng() % 9);
    std::string w;
    for (int k = 0; k < len; ++k) w += letters[std::min<uint32_t>(rng() % 26, rng() % 26)];
    vocabulary.push_back(w);
  }
  std::string text;
  text.reserve(size + 64);
  int inSentence = 0;
  while (text.size() < size) {
    // Skewed choice: small indexes are much more frequent.
    const uint32_t a = rng() % 4000, b = rng() % 4000;
    text += vocabulary[std::min(a, b) * std::min(a, b) / 4000];
    if (++inSentence > 6 + static_cast<int>(rng() % 12)) {
      text += (rng() % 4 == 0) ? ".\n" : ". ";
      inSentence = 0;
    } else {
      text += (rng() % 9 == 0) ? ", " : " ";
    }
  }
  text.resize(size);
  return text;
}

inline void WriteBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace hearth::bench
