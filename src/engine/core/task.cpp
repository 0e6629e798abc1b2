/*
 * Runs coroutine tasks on behalf of behaviours. Start runs a task up to its first wait; Enqueue
 * then puts its TaskState on a wait list, and ResumeFrame or ResumeEndOfFrame takes it off and
 * continues it. Nested tasks share one state, whose current handle names the innermost frame to
 * resume. A state may be freed only when it is neither queued nor running, which is why stopping a
 * task often just marks it cancelled.
 */
#include "engine/core/task.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

// Awaiting a child hands it the parent's state, makes it the current frame and jumps straight into
// it by returning its handle.
std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
  TaskState* state = parent.promise().state;
  handle_.promise().state = state;
  handle_.promise().continuation = parent;
  if (state) state->current = handle_;
  return handle_;
}

void Task::await_resume() {
  // Carries an exception out of the child into the awaiting parent, which may catch it.
  if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& promise = h.promise();
  // A finished child continues its parent at once. A root has no continuation, so the no-op handle
  // returns control to Resume.
  if (promise.continuation) {
    if (promise.state) promise.state->current = promise.continuation;
    return promise.continuation;
  }
  return std::noop_coroutine();
}

TaskScheduler::~TaskScheduler() { StopAll(); }

TaskHandle TaskScheduler::Start(Behaviour* runner, Task task) {
  // Nothing is left to run, so no state is made and the handle is empty.
  if (!task.valid() || task.done()) return TaskHandle();
  auto* state = new TaskState();
  state->root = task.Release();
  state->current = state->root;
  state->scheduler = this;
  state->runner = runner;
  // Recycled like the state: a burst of short tasks would make as many of these.
  state->finished = std::allocate_shared<bool>(task_frame_pool::Allocator<bool>{}, false);
  state->root.promise().state = state;
  state->liveIndex = live_.size();
  live_.push_back(state);
  // Made before Resume, which may finish the task and delete the state.
  TaskHandle handle(state->finished);
  Resume(state);
  return handle;
}

void TaskScheduler::Resume(TaskState* state) {
  // While this is set, a stop from inside the task only marks it, so its frames are not destroyed
  // under the running code. Retire follows below once the task has suspended.
  state->running = true;
  state->current.resume();
  state->running = false;
  if (state->cancelled || state->root.done()) {
    if (state->root.done() && !state->cancelled) {
      if (auto ex = state->root.promise().exception) {
        try {
          std::rethrow_exception(ex);
        } catch (const std::exception& e) {
          Log::Exception(e.what());
        } catch (...) {
          Log::Exception("unknown exception in task");
        }
      }
    }
    Retire(state);
  }
}

void TaskScheduler::Enqueue(TaskState* state, TaskWait wait) {
  state->wait = wait;
  // Says that a list holds this pointer, so Retire must leave the deletion to whoever empties that
  // list.
  state->queued = true;
  switch (wait) {
    case TaskWait::NextFrame:
      state->waitFrame = Time::frame();
      nextFrame_.push_back(state);
      break;
    case TaskWait::EndOfFrame: endOfFrame_.push_back(state); break;
    case TaskWait::Seconds: timed_.push_back(state); break;
    case TaskWait::Poll: polled_.push_back(state); break;
    case TaskWait::None: state->queued = false; break;
  }
}

// Destroys the frames now; the state itself goes when no wait list refers to it any more.
void TaskScheduler::Retire(TaskState* state) {
  if (state->root) {
    *state->finished = true;
    // StopAll() may already have dropped a running state from live_, hence the check. Removal
    // moves the last entry into the gap: retiring A from [A, B, C] gives [C, B], with C's index
    // now 0.
    if (state->liveIndex < live_.size() && live_[state->liveIndex] == state) {
      live_[state->liveIndex] = live_.back();
      live_[state->liveIndex]->liveIndex = state->liveIndex;
      live_.pop_back();
    }
    // Cleared before the destroy, because destructors of the task's locals may call back into the
    // scheduler; a second Retire then finds no root. Destroying the root also destroys child tasks
    // held in its frame.
    auto root = std::exchange(state->root, {});
    root.destroy();
    state->predicate = nullptr;
  }
  state->cancelled = true;
  if (!state->queued && !state->running) delete state;
}

void TaskScheduler::StopAll(const Behaviour* runner) {
  // Walking backwards suits the swap in Retire: the entry moved into slot i has been visited
  // already. Destructors run by Retire can shrink the list further, hence the bounds check.
  for (size_t i = live_.size(); i-- > 0;) {
    if (i >= live_.size()) continue;
    TaskState* s = live_[i];
    if (s->runner != runner) continue;
    s->cancelled = true;
    if (!s->running) Retire(s);
  }
}

void TaskScheduler::StopAll() {
  while (!live_.empty()) {
    TaskState* s = live_.back();
    s->cancelled = true;
    if (s->running) {
      // Dropped here so the loop can end; Resume retires it once it suspends.
      live_.pop_back();
      continue;
    }
    Retire(s);
  }
  for (auto* list : {&nextFrame_, &endOfFrame_, &timed_, &polled_}) {
    for (TaskState* s : *list) {
      s->queued = false;
      if (s->cancelled && !s->running) delete s;
    }
    list->clear();
  }
}

// Takes a state off its wait list: resumes it, or frees it when it was stopped meanwhile.
void TaskScheduler::TakeAndResume(TaskState* s) {
  s->queued = false;
  if (s->cancelled) {
    if (!s->running) delete s;
    return;
  }
  s->wait = TaskWait::None;
  Resume(s);
}

void TaskScheduler::ResumeList(std::vector<TaskState*>& list, std::vector<TaskState*>& scratch) {
  scratch.clear();
  // Waits begun by the resumed tasks land in the emptied list and are left for the next call.
  scratch.swap(list);
  for (TaskState* s : scratch) TakeAndResume(s);
  scratch.clear();
}

void TaskScheduler::ResumeFrame(double now, long long frame) {
  now_ = now;
  // Waits begun during this step are looked at from the next frame on.
  const size_t timedBefore = timed_.size();
  const size_t polledBefore = polled_.size();
  // A wait for the next frame begun earlier in this frame (a start hook, an update) waits a whole frame.
  scratch_.clear();
  scratch_.swap(nextFrame_);
  for (TaskState* s : scratch_) {
    // A wait begun in frame 7 is kept when this runs for frame 7 and resumed for frame 8.
    if (!s->cancelled && s->waitFrame >= frame) {
      nextFrame_.push_back(s);
      continue;
    }
    TakeAndResume(s);
  }
  scratch_.clear();
  // Timed and polled waits keep their place until their condition holds.
  auto keepWaiting = [this](std::vector<TaskState*>& list, size_t limit, auto ready) {
    // Due tasks resume only after the list is compacted, since they may append to it and resize
    // would cut that off. With B due in [A, B, C], the list becomes [A, C]; if B waits again it
    // becomes [A, C, B].
    std::vector<TaskState*> due;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (i >= limit) {
        list[kept++] = list[i];
        continue;
      }
      TaskState* s = list[i];
      if (s->cancelled) {
        TakeAndResume(s);
        continue;
      }
      if (ready(s)) due.push_back(s);
      else list[kept++] = s;
    }
    list.resize(kept);
    // An earlier task in due may have stopped a later one; TakeAndResume then frees it instead of
    // resuming it.
    for (TaskState* s : due) TakeAndResume(s);
  };
  if (timedBefore) keepWaiting(timed_, timedBefore, [now](TaskState* s) { return now >= s->resumeAt; });
  if (polledBefore) {
    keepWaiting(polled_, polledBefore, [](TaskState* s) {
      try {
        // A missing predicate counts as fulfilled. One that throws is logged and also ends the
        // wait, so it is not called again every frame.
        return !s->predicate || s->predicate();
      } catch (const std::exception& e) {
        Log::Exception(e.what());
        return true;
      }
    });
  }
}

void TaskScheduler::ResumeEndOfFrame() { ResumeList(endOfFrame_, scratch_); }

}  // namespace engine
