#pragma once
// Frame-stepped tasks: C++20 coroutines returning engine::Task, run on a runner behaviour.
//
//   Task Load() { co_await NextFrame(); co_await Seconds(0.5); co_await request; co_await Child(); }
//
// A task started on a runner runs at once up to its first wait. It ends when its body returns, when the
// runner is destroyed or its scene object deactivated, or when an exception leaves it (logged).
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/task_frame_pool.h"

namespace engine {

class Behaviour;
class TaskScheduler;
struct TaskState;

namespace detail {
template <typename T>
concept Pollable = requires(const T& t) { { t.IsDone() } -> std::convertible_to<bool>; };
template <typename T>
concept PollablePtr = requires(const T& t) { { t->IsDone() } -> std::convertible_to<bool>; };
}  // namespace detail

enum class TaskWait { None, NextFrame, EndOfFrame, Seconds, Poll };

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
  Seconds(double s) : seconds(s) {}  // NOLINT: Seconds(0.5) and Seconds{0.5} both read well
  double seconds;
};
// Resumes on the first frame step 4 at which the predicate is true.
struct Until {
  Until(std::function<bool()> p) : predicate(std::move(p)) {}  // NOLINT: Until(pred) and Until{pred} both read well
  std::function<bool()> predicate;
};

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  template <TaskWait W>
  struct WaitAwaiter {
    double seconds = 0;
    std::function<bool()> predicate;
    // An operation that is already done does not cost a frame.
    bool await_ready() const {
      if constexpr (W == TaskWait::Poll) return predicate && predicate();
      return false;
    }
    void await_suspend(Handle h);
    void await_resume() const noexcept {}
  };

  struct promise_type {
    TaskState* state = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    static void* operator new(std::size_t size) { return task_frame_pool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { task_frame_pool::Free(frame, size); }

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    Task&& await_transform(Task&& nested) noexcept { return std::move(nested); }
    Task& await_transform(Task& nested) noexcept { return nested; }
    WaitAwaiter<TaskWait::NextFrame> await_transform(NextFrame) noexcept { return {}; }
    WaitAwaiter<TaskWait::EndOfFrame> await_transform(EndOfFrame) noexcept { return {}; }
    WaitAwaiter<TaskWait::Seconds> await_transform(Seconds s) noexcept { return {s.seconds, {}}; }
    WaitAwaiter<TaskWait::Poll> await_transform(Until u) { return {0, std::move(u.predicate)}; }
    // Any operation with IsDone(), held by value, reference or pointer-like handle.
    template <typename T>
      requires detail::PollablePtr<std::remove_cvref_t<T>>
    WaitAwaiter<TaskWait::Poll> await_transform(T&& op) {
      auto keep = op;
      return {0, [keep]() { return keep->IsDone(); }};
    }
    template <typename T>
      requires(detail::Pollable<std::remove_cvref_t<T>> && !detail::PollablePtr<std::remove_cvref_t<T>>)
    WaitAwaiter<TaskWait::Poll> await_transform(T& op) {
      return {0, [&op]() { return op.IsDone(); }};
    }
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept;
  ~Task();

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Awaiting a nested task: it runs now, up to its end, before the awaiting task goes on.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  friend class TaskScheduler;
  Handle Release() { return std::exchange(handle_, {}); }
  Handle handle_;
};

// Observes a started task; stays valid (reporting done) after the task is gone.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<bool> finished) : finished_(std::move(finished)) {}
  bool IsDone() const { return !finished_ || *finished_; }

 private:
  std::shared_ptr<bool> finished_;
};

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Runs the task on the runner up to its first wait.
  TaskHandle Start(Behaviour* runner, Task task);
  // Ends every task of a runner (runner destroyed or deactivated).
  void StopAll(const Behaviour* runner);
  void StopAll();

  // Frame step 4 (next frame, seconds, polled waits) and step 8 (end of frame).
  void ResumeFrame(double now, long long frame);
  void ResumeEndOfFrame();

  size_t liveCount() const { return live_.size(); }

 private:
  template <TaskWait W>
  friend struct Task::WaitAwaiter;
  friend struct Task::FinalAwaiter;
  void Enqueue(TaskState* state, TaskWait wait);
  void Resume(TaskState* state);
  void TakeAndResume(TaskState* state);
  void Retire(TaskState* state);
  void ResumeList(std::vector<TaskState*>& list, std::vector<TaskState*>& scratch);

  std::vector<TaskState*> live_;
  std::vector<TaskState*> nextFrame_, endOfFrame_, timed_, polled_;
  std::vector<TaskState*> scratch_;
  double now_ = 0;
};

// One started task: its root frame, the innermost frame to resume, and what it waits for.
struct TaskState {
  static void* operator new(std::size_t size) { return task_frame_pool::Allocate(size); }
  static void operator delete(void* state, std::size_t size) noexcept { task_frame_pool::Free(state, size); }

  Task::Handle root;
  std::coroutine_handle<> current;
  TaskScheduler* scheduler = nullptr;
  const Behaviour* runner = nullptr;
  std::shared_ptr<bool> finished;
  TaskWait wait = TaskWait::None;
  double resumeAt = 0;
  long long waitFrame = 0;  // frame in which a next-frame wait began
  std::function<bool()> predicate;
  size_t liveIndex = 0;
  bool running = false;
  bool cancelled = false;
  bool queued = false;
};

template <TaskWait W>
void Task::WaitAwaiter<W>::await_suspend(Handle h) {
  TaskState* state = h.promise().state;
  state->current = h;
  if constexpr (W == TaskWait::Seconds) state->resumeAt = state->scheduler->now_ + seconds;
  if constexpr (W == TaskWait::Poll) state->predicate = std::move(predicate);
  state->scheduler->Enqueue(state, W);
}

}  // namespace engine
