/*
 * Runs one action task from start to end; `starting_` tells an end reached inside OnExecute, which
 * Execute returns as its Status, from a later one, which goes to the stored callback.
 */
#include "engine/dialogue/task.h"

namespace engine::dialogue {

Status ActionTask::Execute(TaskContext context, std::function<void(bool)> ended) {
  running_ = true;
  starting_ = true;
  endedNow_ = false;
  ended_ = nullptr;
  OnExecute(context);
  starting_ = false;
  if (endedNow_) return nowResult_ ? Status::Success : Status::Failure;
  if (!running_) return Status::Failure;  // abandoned while it started
  ended_ = std::move(ended);
  return Status::Running;
}

void ActionTask::EndAction(bool success) {
  if (!running_) return;
  running_ = false;
  if (starting_) {
    endedNow_ = true;
    nowResult_ = success;
    return;
  }
  // Moved out first, so the callback may start this task again.
  auto ended = std::move(ended_);
  ended_ = nullptr;
  if (ended) ended(success);
}

}  // namespace engine::dialogue
