#pragma once
// Progress and completion of an asynchronous read or write of Lua-table text.
#include <atomic>
#include <string>

namespace Common::Utils {

// Filled by the worker thread and read by any other thread: the counters are atomics and IsDone is
// published with release / acquire ordering, so once IsDone() is true everything the worker did is
// visible to the thread that saw it.
class AsyncProgress {
 public:
  explicit AsyncProgress(float total) : m_fTotal(total) {}
  AsyncProgress(const AsyncProgress&) = delete;
  AsyncProgress& operator=(const AsyncProgress&) = delete;

  float Total() const { return m_fTotal; }
  float Current() const { return m_fCurrent.load(std::memory_order_relaxed); }
  float Progress() const { return m_fProgress.load(std::memory_order_relaxed); }
  bool IsDone() const { return m_bIsDone.load(std::memory_order_acquire); }

  // Not part of the progress contract: true when the worker stopped on an error (IsDone is then true as
  // well, so that polling ends), with the error's message in Error().
  bool Failed() const { return m_bFailed.load(std::memory_order_acquire); }
  std::string Error() const { return Failed() ? m_error : std::string(); }

  // One step: Current = count; Progress = count / Total when Total is not 0. Returns whether the count
  // has reached Total (the worker then stops reporting).
  bool Update(float count) {
    m_fCurrent.store(count, std::memory_order_relaxed);
    if (m_fTotal != 0) m_fProgress.store(count / m_fTotal, std::memory_order_relaxed);
    return count >= m_fTotal;
  }
  // Called by the worker when the whole operation is done.
  void MarkDone() { m_bIsDone.store(true, std::memory_order_release); }
  // Called by the worker when it stopped on an error.
  void MarkFailed(std::string message) {
    m_error = std::move(message);
    m_bFailed.store(true, std::memory_order_release);
  }

 private:
  const float m_fTotal;
  std::atomic<float> m_fCurrent{0};
  std::atomic<float> m_fProgress{0};
  std::atomic<bool> m_bIsDone{false};
  std::atomic<bool> m_bFailed{false};
  std::string m_error;
};

}  // namespace Common::Utils
