#pragma once
// The framework's own nodes: a statement, a multiple choice, a list of actions, a condition, a finish.
#include <memory>
#include <vector>

#include "engine/dialogue/dialogue_tree.h"
#include "engine/dialogue/node.h"
#include "engine/dialogue/statement.h"
#include "engine/dialogue/task.h"

namespace engine::dialogue {

// Says its statement (blackboard variables put in) through a subtitle request; the continuation goes on.
// The statement sent is the node's own, its text filled in again from the authored text on every run, so
// what a program writes into it stays.
class StatementNode : public Node {
 public:
  StatementNode() = default;
  StatementNode(const StatementNode& other);
  StatementPtr statement = std::make_shared<Statement>();
  std::string authoredText;
  const char* typeName() const override { return "Statement"; }
  Status Execute(DialogueTree& tree) override;
  std::unique_ptr<Node> Clone() const override { return std::make_unique<StatementNode>(*this); }
  bool IsStatementNode() const override { return true; }
  bool MayWait() const override { return true; }
  void ForEachStatement(const std::function<void(const Statement&)>& fn) const override { fn(Statement(authoredText)); }
};

struct Choice {
  Choice() = default;
  Choice(const Choice& other);
  Choice& operator=(const Choice& other);
  Choice(Choice&&) = default;
  Choice& operator=(Choice&&) = default;
  bool isUnfolded = true;
  StatementPtr statement = std::make_shared<Statement>();
  std::unique_ptr<ConditionTask> condition;  // none: always offered
};

// Offers the choices whose condition passes; the selected one leaves through the connection of its index.
class MultipleChoiceNode : public Node {
 public:
  static constexpr const char* kNoConnections = "There are no connections to the Multiple Choice Node!";
  float availableTime = 0;
  bool saySelection = false;
  std::vector<Choice> availableChoices;

  const char* typeName() const override { return "MultipleChoice"; }
  Status Execute(DialogueTree& tree) override;
  std::unique_ptr<Node> Clone() const override { return std::make_unique<MultipleChoiceNode>(*this); }
  bool MayWait() const override { return true; }
  size_t maxOutConnections() const override { return availableChoices.size(); }
  size_t wantedOutConnections() const override { return availableChoices.size(); }
  void ForEachStatement(const std::function<void(const Statement&)>& fn) const override {
    for (auto& c : availableChoices) fn(*c.statement);
  }

 protected:
  // A choice's statement before it is offered (a program localises it here).
  virtual void Prepare(Statement&) {}
  void Select(DialogueTree& tree, int index);
};

// Runs its actions one after another (or all at once when parallel); success goes on through the
// connection, a failed action stops the tree unsuccessfully.
class ActionNode : public Node {
 public:
  ActionNode() = default;
  ActionNode(const ActionNode& other);
  std::vector<std::unique_ptr<ActionTask>> actions;
  bool parallel = false;

  const char* typeName() const override { return "Action"; }
  Status Execute(DialogueTree& tree) override;
  void Reset() override;
  std::unique_ptr<Node> Clone() const override { return std::make_unique<ActionNode>(*this); }
  bool MayWait() const override;
  // Ends the whole list at once (the tasks still running are abandoned).
  void EndActionList(bool success);

 private:
  void RunFrom(size_t index);
  void Ended(bool success);
  DialogueTree* tree_ = nullptr;
  size_t running_ = 0;
  bool finished_ = true;
};

// Goes on through its first connection when the condition passes, else through its second; without that
// connection the dialogue ends.
class ConditionNode : public Node {
 public:
  ConditionNode() = default;
  ConditionNode(const ConditionNode& other) : Node(other), condition(other.condition ? other.condition->Clone() : nullptr) {}
  std::unique_ptr<ConditionTask> condition;
  const char* typeName() const override { return "Condition"; }
  Status Execute(DialogueTree& tree) override;
  std::unique_ptr<Node> Clone() const override { return std::make_unique<ConditionNode>(*this); }
  size_t maxOutConnections() const override { return 2; }
};

// Ends the dialogue with its outcome.
class FinishNode : public Node {
 public:
  bool success = true;
  const char* typeName() const override { return "Finish"; }
  Status Execute(DialogueTree& tree) override;
  std::unique_ptr<Node> Clone() const override { return std::make_unique<FinishNode>(*this); }
  size_t maxOutConnections() const override { return 0; }
};

}  // namespace engine::dialogue
