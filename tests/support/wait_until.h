#pragma once
// Waiting on another process or thread: checks a condition every few milliseconds until it holds or the
// deadline passes (for work that the test's own frames do not drive; those use PumpUntil).
#include <chrono>
#include <thread>

namespace hearth::test {

template <typename Pred>
bool WaitUntil(Pred done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace hearth::test
