/*
 * Sends the statements of nodes and tasks to the scripts and acts on their answer. Dialogue
 * rebuilds its text from authoredText before each request.
 */
#include "host/widgets/dialogue_nodes.h"

namespace Common::UI {

DialogNodeBase::DialogNodeBase(const DialogNodeBase& other)
    : Node(other),
      statement(std::static_pointer_cast<DialogStatement>(other.statement->Clone())),
      authoredText(other.authoredText) {}

Status DialogNodeBase::Execute(DialogueTree& tree) {
  statement->statementType = StatementType::Dialog;
  statement->text = authoredText;
  // Localisation may replace the text, so variables are filled in afterwards.
  statement->Localize();
  statement->text = tree.blackboard.ReplaceVariables(statement->text);
  // Set before the request: if the scripts continue within the call, the callback's Success must
  // not be overwritten.
  status = Status::Running;
  tree.RequestSubtitles(tree.ActorOf(*this), statement, tree.Guard([this, &tree] {
    status = Status::Success;
    tree.Continue(0);
  }));
  return status;
}

void DialogNodeBase::ForEachStatement(const std::function<void(const engine::dialogue::Statement&)>& fn) const {
  engine::dialogue::Statement authored(authoredText);
  fn(authored);
}

void KX_MultipleChoiceNode::Prepare(engine::dialogue::Statement& statement) {
  if (auto* chat = dynamic_cast<ChatStatement*>(&statement)) chat->Localize();
}

void KX_DialogTask::OnExecute(TaskContext& context) {
  statement->text = context.blackboard.ReplaceVariables(authoredText);
  SendingTask::OnExecute(context);
}

// Runs when the scripts continue; by then they have written result.
void KX_CheckPointTask::Continued(DialogueTree& tree) {
  if (!statement->result) {
    EndAction(true);
    return;
  }
  // A passed check point ends the whole action list of the node the tree is at.
  if (auto* action = dynamic_cast<engine::dialogue::ActionNode*>(tree.currentNode())) {
    action->EndActionList(true);
  } else {
    EndAction(true);
  }
}

// No continuation is passed, so the scripts must write result before RequestSubtitles returns.
// Otherwise the previous value is the answer.
bool KX_ConditionTask::OnCheck(TaskContext& context) {
  statement->statementType = StatementType::ConditionTask;
  context.tree.RequestSubtitles(nullptr, statement, nullptr);
  return statement->result;
}

}  // namespace Common::UI
