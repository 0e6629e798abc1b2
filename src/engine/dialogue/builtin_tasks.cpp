/*
 * Carries out the tasks that write and compare blackboard variables. Setting a variable ends its
 * action within the same call. A comparison reads variables through WholeNumber, and an empty
 * result on either side fails the check whatever the operator, NotEqual included.
 */
#include "engine/dialogue/builtin_tasks.h"

#include <cmath>
#include <optional>

namespace engine::dialogue {

void SetVariableTask::OnExecute(TaskContext& context) {
  context.blackboard.SetVariable(variable, value);
  EndAction(true);
}

// Leaves out untouched when the text matches no operator, so callers must look at the result.
bool CompareFromText(const std::string& text, Compare& out) {
  static const std::pair<const char*, Compare> kOps[] = {{"==", Compare::Equal},      {"!=", Compare::NotEqual},
                                                         {"<", Compare::Less},        {"<=", Compare::LessOrEqual},
                                                         {">", Compare::Greater},     {">=", Compare::GreaterOrEqual}};
  for (auto& [t, c] : kOps)
    if (text == t) return out = c, true;
  return false;
}

namespace {
std::optional<long long> WholeNumber(const Blackboard& blackboard, const std::string& name) {
  auto v = blackboard.GetVariable(name);
  if (!v) return std::nullopt;
  const auto& j = v->value();
  if (j.is_number_integer()) return j.get<long long>();
  if (j.is_number_float()) {
    double d = j.get<double>();
    // 4.0 counts as 4 and 4.5 is refused. The limit keeps the cast in range, as long long ends
    // near 9.22e18.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18) return static_cast<long long>(d);
  }
  return std::nullopt;
}
}  // namespace

bool CheckIntTask::OnCheck(TaskContext& context) {
  auto a = WholeNumber(context.blackboard, variable);
  // A non-empty valueVariable takes precedence over the fixed value.
  std::optional<long long> b = valueVariable.empty() ? std::optional<long long>(value) : WholeNumber(context.blackboard, valueVariable);
  if (!a || !b) return false;
  switch (compare) {
    case Compare::Equal: return *a == *b;
    case Compare::NotEqual: return *a != *b;
    case Compare::Less: return *a < *b;
    case Compare::LessOrEqual: return *a <= *b;
    case Compare::Greater: return *a > *b;
    case Compare::GreaterOrEqual: return *a >= *b;
  }
  return false;
}

}  // namespace engine::dialogue
