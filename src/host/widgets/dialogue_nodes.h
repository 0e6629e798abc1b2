#pragma once
// The game's dialogue nodes and tasks. Each hands its statement to the scripts through the framework's
// subtitle request and waits for the continuation; the multiple-choice node localises its options.
#include <memory>
#include <string>

#include "engine/dialogue/builtin_tasks.h"
#include "engine/dialogue/nodes.h"
#include "host/widgets/dialogue_statements.h"

namespace Common::UI {

using engine::dialogue::DialogueTree;
using engine::dialogue::Status;
using engine::dialogue::TaskContext;

// DialogNode, DialogNodeFormatUse and DialogNodeFormatCreate: one behaviour, the statement under the
// field name each carries.
class DialogNodeBase : public engine::dialogue::Node {
 public:
  DialogNodeBase() = default;
  DialogNodeBase(const DialogNodeBase& other);
  std::shared_ptr<DialogStatement> statement = std::make_shared<DialogStatement>();
  // The text as authored: each run localises and fills in variables from it again, so the statement the
  // scripts receive (and may mark) stays the node's own.
  std::string authoredText;
  Status Execute(DialogueTree& tree) override;
  bool IsStatementNode() const override { return true; }
  bool MayWait() const override { return true; }
  void ForEachStatement(const std::function<void(const engine::dialogue::Statement&)>& fn) const override;
};

class DialogNode : public DialogNodeBase {
 public:
  const char* typeName() const override { return "DialogNode"; }
  std::unique_ptr<Node> Clone() const override { return std::make_unique<DialogNode>(*this); }
};
class DialogNodeFormatUse : public DialogNodeBase {
 public:
  const char* typeName() const override { return "DialogNodeFormatUse"; }
  std::unique_ptr<Node> Clone() const override { return std::make_unique<DialogNodeFormatUse>(*this); }
};
class DialogNodeFormatCreate : public DialogNodeBase {
 public:
  const char* typeName() const override { return "DialogNodeFormatCreate"; }
  std::unique_ptr<Node> Clone() const override { return std::make_unique<DialogNodeFormatCreate>(*this); }
};

class KX_MultipleChoiceNode : public engine::dialogue::MultipleChoiceNode {
 public:
  const char* typeName() const override { return "KX_MultipleChoiceNode"; }
  std::unique_ptr<Node> Clone() const override { return std::make_unique<KX_MultipleChoiceNode>(*this); }

 protected:
  void Prepare(engine::dialogue::Statement& statement) override;
};

// A task that sends its statement without actor and ends when the scripts continue.
template <typename Derived, typename Record, StatementType Type>
class SendingTask : public engine::dialogue::TaskOf<Derived, engine::dialogue::ActionTask> {
 public:
  SendingTask() = default;
  SendingTask(const SendingTask& other)
      : engine::dialogue::TaskOf<Derived, engine::dialogue::ActionTask>(other),
        statement(std::static_pointer_cast<Record>(other.statement->Clone())) {}
  std::shared_ptr<Record> statement = std::make_shared<Record>();
  bool MayWait() const override { return true; }

 protected:
  void OnExecute(TaskContext& context) override {
    statement->statementType = Type;
    context.tree.RequestSubtitles(nullptr, statement, context.tree.Guard([this, &tree = context.tree] { Continued(tree); }));
  }
  virtual void Continued(DialogueTree&) { this->EndAction(true); }
};

class KX_DialogTask : public SendingTask<KX_DialogTask, DialogStatement, StatementType::Dialog> {
 public:
  std::string authoredText;
  const char* typeName() const override { return "KX_DialogTask"; }

 protected:
  void OnExecute(TaskContext& context) override;
};

class KX_UIAnimationTask : public SendingTask<KX_UIAnimationTask, UIAnimationTaskStatement, StatementType::UIAnimation> {
 public:
  const char* typeName() const override { return "KX_UIAnimationTask"; }
};

class KX_UIHintActionTask : public SendingTask<KX_UIHintActionTask, UIHintActionStatement, StatementType::UIHint> {
 public:
  const char* typeName() const override { return "KX_UIHintActionTask"; }
};

class KX_NormalTask : public SendingTask<KX_NormalTask, NormalTaskStatement, StatementType::NormalTask> {
 public:
  const char* typeName() const override { return "KX_NormalTask"; }
};

class KX_CheckPointTask : public SendingTask<KX_CheckPointTask, CheckPointStatement, StatementType::CheckPoint> {
 public:
  const char* typeName() const override { return "KX_CheckPointTask"; }

 protected:
  void Continued(DialogueTree& tree) override;
};

class KX_ConditionTask : public engine::dialogue::TaskOf<KX_ConditionTask, engine::dialogue::ConditionTask> {
 public:
  KX_ConditionTask() = default;
  KX_ConditionTask(const KX_ConditionTask& other)
      : TaskOf(other), statement(std::static_pointer_cast<ConditionTaskStatement>(other.statement->Clone())) {}
  std::shared_ptr<ConditionTaskStatement> statement = std::make_shared<ConditionTaskStatement>();
  const char* typeName() const override { return "KX_ConditionTask"; }

 protected:
  bool OnCheck(TaskContext& context) override;
};

// The framework's whole-number comparison of blackboard values, under the game's name.
class KX_CheckInt : public engine::dialogue::CheckIntTask {
 public:
  static constexpr const char* kCategory = "✫ Blackboard";
  const char* typeName() const override { return "KX_CheckInt"; }
  std::unique_ptr<engine::dialogue::ConditionTask> Clone() const override { return std::make_unique<KX_CheckInt>(*this); }
};

}  // namespace Common::UI
