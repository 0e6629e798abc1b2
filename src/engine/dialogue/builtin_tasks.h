#pragma once
// The framework's own tasks on the blackboard: set a variable, compare whole numbers.
#include <string>

#include "engine/dialogue/blackboard.h"
#include "engine/dialogue/task.h"

namespace engine::dialogue {

class SetVariableTask : public TaskOf<SetVariableTask, ActionTask> {
 public:
  std::string variable;
  nlohmann::json value;
  const char* typeName() const override { return "SetVariable"; }

 protected:
  void OnExecute(TaskContext& context) override;
};

enum class Compare : int { Equal = 0, NotEqual = 1, Less = 2, LessOrEqual = 3, Greater = 4, GreaterOrEqual = 5 };

// "==", "!=", "<", "<=", ">", ">=".
bool CompareFromText(const std::string& text, Compare& out);

// variable (op) value, where value is a number or, with valueVariable, another variable. A variable that
// is missing or not a whole number fails the check.
class CheckIntTask : public TaskOf<CheckIntTask, ConditionTask> {
 public:
  std::string variable;
  Compare compare = Compare::Equal;
  long long value = 0;
  std::string valueVariable;
  const char* typeName() const override { return "CheckInt"; }

 protected:
  bool OnCheck(TaskContext& context) override;
};

}  // namespace engine::dialogue
