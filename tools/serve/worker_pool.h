#pragma once
// The server's workers. The HTTP library times out each read, not a request's headers as a whole, so
// a client that sends a header byte now and then holds a worker for ever; with a fixed pool a few
// such clients stop the server. This pool counts a worker that has waited longer than the header
// limit for a request's headers as stuck, and starts another worker in its place while work waits,
// so `base` workers always serve clients that keep pace (up to `cap` threads in all).
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace hearth::serve {

class WorkerPool : public httplib::TaskQueue {
 public:
  WorkerPool(size_t base, size_t cap, std::chrono::milliseconds headerLimit);
  ~WorkerPool() override;
  void enqueue(std::function<void()> fn) override;
  void shutdown() override;

  // Called from request handling, on the worker's own thread.
  void HeadersRead();  // the request is complete: no limit while it is handled
  void Answered();     // the next request's headers are due within the limit from now (after a read one)

  size_t threads() const;

 private:
  struct Worker {
    std::thread thread;
    bool busy = false;
    bool readingHeaders = false;
    std::chrono::steady_clock::time_point since;
  };
  void Run(Worker* w);
  void Watch();
  void GrowIfStuck(std::unique_lock<std::mutex>& lock);  // with mutex_ held
  static Worker*& Current();

  const size_t base_, cap_;
  const std::chrono::milliseconds limit_;
  mutable std::mutex mutex_;
  std::condition_variable work_, wake_;
  std::deque<std::function<void()>> jobs_;
  std::list<Worker> workers_;
  size_t idle_ = 0;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace hearth::serve
