#pragma once
// Tasks run inside action and condition nodes. An action task ends at once or later through EndAction;
// a condition task answers a check. A task sees the tree, its node, the node's actor and the blackboard.
#include <functional>
#include <memory>
#include <string>

#include "engine/dialogue/node.h"
#include "engine/dialogue/requests.h"

namespace engine::dialogue {

class Blackboard;

struct TaskContext {
  DialogueTree& tree;
  Node& node;
  ActorPtr agent;
  Blackboard& blackboard;
};

class ActionTask {
 public:
  virtual ~ActionTask() = default;
  virtual const char* typeName() const = 0;
  virtual std::unique_ptr<ActionTask> Clone() const = 0;

  // Starts the task. A task that ends inside this call gives Success or Failure and `ended` is not called;
  // one that goes on gives Running, and `ended` runs once when it ends.
  Status Execute(TaskContext context, std::function<void(bool)> ended);
  // Ends a running task; a task that ended or was abandoned ignores it.
  void EndAction(bool success);
  // Abandons a running task without ending it (its node was left).
  void Abandon() {
    running_ = false;
    ended_ = nullptr;
  }
  bool isRunning() const { return running_; }
  // Whether the task can wait for the program (a request with a continuation).
  virtual bool MayWait() const { return false; }

 protected:
  // Does the work; ends the task with EndAction, now or later.
  virtual void OnExecute(TaskContext& context) = 0;

 private:
  bool running_ = false;
  bool starting_ = false;
  bool endedNow_ = false;
  bool nowResult_ = false;
  std::function<void(bool)> ended_;
};

class ConditionTask {
 public:
  virtual ~ConditionTask() = default;
  virtual const char* typeName() const = 0;
  virtual std::unique_ptr<ConditionTask> Clone() const = 0;
  bool invert = false;
  bool Check(TaskContext context) { return OnCheck(context) != invert; }

 protected:
  virtual bool OnCheck(TaskContext& context) = 0;
};

// Clone for a task type with a copy constructor.
template <typename Derived, typename Base>
class TaskOf : public Base {
 public:
  std::unique_ptr<Base> Clone() const override { return std::make_unique<Derived>(static_cast<const Derived&>(*this)); }
};

}  // namespace engine::dialogue
