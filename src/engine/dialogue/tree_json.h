#pragma once
// Dialogue trees as JSON (docs/dialogue-tree-format.md). Node, action and condition kinds are read by
// readers registered under their "type" name, each beside its own code; a program adds its own kinds the
// same way. Reading refuses a tree whose connections or variables name what is not there; Validate
// reports what reads but cannot run soundly (what `hearth pack` refuses).
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue/dialogue_tree.h"
#include "engine/dialogue/statement.h"
#include "engine/dialogue/task.h"

namespace engine::dialogue {

// Nodes a tree may hold, and choices or actions a node may hold.
constexpr size_t kMaxTreeNodes = 100000;
constexpr size_t kMaxListItems = 1000;

struct ParseContext {
  std::string where;  // what is being read, as the error names it: node "n3"
  std::string error;
  // Variables the tasks read or write, with where they were named; each must be on the blackboard.
  std::vector<std::pair<std::string, std::string>> variables;
  bool Fail(const std::string& message) {
    if (error.empty()) error = where.empty() ? message : where + ": " + message;
    return false;
  }
  void UsesVariable(const std::string& name) { variables.emplace_back(name, where); }
};

using NodeReader = std::function<std::unique_ptr<Node>(const nlohmann::json&, ParseContext&)>;
using ActionReader = std::function<std::unique_ptr<ActionTask>(const nlohmann::json&, ParseContext&)>;
using ConditionReader = std::function<std::unique_ptr<ConditionTask>(const nlohmann::json&, ParseContext&)>;

void RegisterNodeType(const std::string& type, NodeReader reader);
void RegisterActionType(const std::string& type, ActionReader reader);
void RegisterConditionType(const std::string& type, ConditionReader reader);

// Read by a node reader for what it holds; null after ctx.Fail.
std::unique_ptr<ActionTask> ReadAction(const nlohmann::json& j, ParseContext& ctx);
std::unique_ptr<ConditionTask> ReadCondition(const nlohmann::json& j, ParseContext& ctx);
// "text", "audio", "meta" of a statement object.
bool ReadStatementFields(const nlohmann::json& j, Statement& statement, ParseContext& ctx);

// Field readers: a missing optional field leaves `out` as it is; a field of the wrong kind fails.
bool ReadText(const nlohmann::json& obj, const char* key, std::string& out, ParseContext& ctx, bool required = false);
bool ReadBool(const nlohmann::json& obj, const char* key, bool& out, ParseContext& ctx);
bool ReadWhole(const nlohmann::json& obj, const char* key, long long& out, ParseContext& ctx, long long min, long long max);
bool ReadNumber(const nlohmann::json& obj, const char* key, double& out, ParseContext& ctx, double min, double max);
bool ReadTexts(const nlohmann::json& obj, const char* key, std::vector<std::string>& out, ParseContext& ctx);
template <typename E>
bool ReadEnum(const nlohmann::json& obj, const char* key, E& out, ParseContext& ctx, long long min, long long max) {
  long long v = static_cast<long long>(out);
  if (!ReadWhole(obj, key, v, ctx, min, max)) return false;
  out = static_cast<E>(v);
  return true;
}

// Null and the reason (naming the node, connection or variable) for a tree that cannot be read.
TreePtr ReadDialogueTree(const nlohmann::json& j, std::string& error);
TreePtr ParseDialogueTree(std::string_view text, std::string& error);

// What a readable tree gets wrong: fewer connections than a node needs, a cycle of nodes that never wait,
// a text quoting a variable that is not on the blackboard. Empty when sound.
std::vector<std::string> ValidateDialogueTree(const DialogueTree& tree);

}  // namespace engine::dialogue
