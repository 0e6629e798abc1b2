#include "serve/worker_pool.h"

namespace hearth::serve {

WorkerPool::WorkerPool(size_t base, size_t cap, std::chrono::milliseconds headerLimit)
    : base_(base), cap_(std::max(base, cap)), limit_(headerLimit) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (size_t i = 0; i < base_; ++i) {
    Worker& w = workers_.emplace_back();
    w.thread = std::thread([this, &w] { Run(&w); });
  }
  watcher_ = std::thread([this] { Watch(); });
}

WorkerPool::~WorkerPool() { shutdown(); }

WorkerPool::Worker*& WorkerPool::Current() {
  thread_local Worker* current = nullptr;
  return current;
}

void WorkerPool::enqueue(std::function<void()> fn) {
  std::unique_lock<std::mutex> lock(mutex_);
  jobs_.push_back(std::move(fn));
  GrowIfStuck(lock);
  work_.notify_one();
}

void WorkerPool::shutdown() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_ && !watcher_.joinable()) return;
    stopping_ = true;
  }
  work_.notify_all();
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  for (Worker& w : workers_)
    if (w.thread.joinable()) w.thread.join();
}

void WorkerPool::HeadersRead() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Worker* w = Current()) w->readingHeaders = false;
}

void WorkerPool::Answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (Worker* w = Current()) {
    // The answer to a request that could not be read (the 400 for a malformed line or a read that timed
    // out) keeps the wait running: the connection stays open, and a client that sends one bad line
    // after another would otherwise look as if it kept pace.
    if (w->readingHeaders) return;
    w->readingHeaders = true;
    w->since = std::chrono::steady_clock::now();
  }
}

size_t WorkerPool::threads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workers_.size();
}

void WorkerPool::Run(Worker* w) {
  Current() = w;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
    --idle_;
    if (jobs_.empty()) break;  // stopping
    auto fn = std::move(jobs_.front());
    jobs_.pop_front();
    w->busy = true;
    w->readingHeaders = true;
    w->since = std::chrono::steady_clock::now();
    lock.unlock();
    fn();
    lock.lock();
    w->busy = false;
    w->readingHeaders = false;
  }
}

void WorkerPool::GrowIfStuck(std::unique_lock<std::mutex>&) {
  if (stopping_ || jobs_.size() <= idle_ || workers_.size() >= cap_) return;
  const auto now = std::chrono::steady_clock::now();
  size_t keepingPace = 0;
  for (const Worker& w : workers_)
    if (w.busy && !(w.readingHeaders && now - w.since > limit_)) ++keepingPace;
  size_t wanted = std::min(jobs_.size() - idle_, cap_ - workers_.size());
  // Only as many as bring the workers that keep pace back to the base count.
  if (keepingPace + idle_ >= base_) return;
  wanted = std::min(wanted, base_ - keepingPace - idle_);
  for (size_t i = 0; i < wanted; ++i) {
    Worker& w = workers_.emplace_back();
    w.thread = std::thread([this, &w] { Run(&w); });
  }
}

void WorkerPool::Watch() {
  const auto tick = std::max(std::chrono::milliseconds(20), limit_ / 4);
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, tick);
    GrowIfStuck(lock);
    if (!jobs_.empty()) work_.notify_all();
  }
}

}  // namespace hearth::serve
