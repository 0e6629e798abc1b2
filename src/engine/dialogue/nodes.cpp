/*
 * Implements what each kind of node does when the tree reaches it. Execute either decides at once
 * or sends a request or starts tasks whose guarded callbacks decide later; both ways end in the
 * tree's Continue or Stop. Nodes set their own status before calling Stop, because Stop resets
 * those still Running and would wipe the outcome. Since a callback may fire before Execute
 * returns, the waiting nodes return the status field rather than a fixed Running.
 */
#include "engine/dialogue/nodes.h"

namespace engine::dialogue {

StatementNode::StatementNode(const StatementNode& other)
    : Node(other), statement(other.statement->Clone()), authoredText(other.authoredText) {}

Status StatementNode::Execute(DialogueTree& tree) {
  status = Status::Running;
  // Filled from authoredText each time, because text has already lost its variables after the
  // first visit and would keep old values.
  statement->text = tree.blackboard.ReplaceVariables(authoredText);
  tree.RequestSubtitles(tree.ActorOf(*this), statement, tree.Guard([this, &tree] {
    status = Status::Success;
    tree.Continue(0);
  }));
  return status;
}

Choice::Choice(const Choice& other) { *this = other; }

Choice& Choice::operator=(const Choice& other) {
  if (this == &other) return *this;
  isUnfolded = other.isUnfolded;
  // Execute dereferences the statement, so a copy gets an empty one in place of null.
  statement = other.statement ? other.statement->Clone() : std::make_shared<Statement>();
  condition = other.condition ? other.condition->Clone() : nullptr;
  return *this;
}

Status MultipleChoiceNode::Execute(DialogueTree& tree) {
  if (outConnections.empty()) {
    // Returning Failure is enough here: Drive stops the tree for a node that fails without moving
    // on.
    tree.NodeError(*this, kNoConnections);
    return status = Status::Failure;
  }
  ActorPtr actor = tree.ActorOf(*this);
  std::vector<StatementPtr> options;
  std::vector<int> indices;
  for (size_t i = 0; i < availableChoices.size(); ++i) {
    Choice& choice = availableChoices[i];
    if (choice.condition && !choice.condition->Check(TaskContext{tree, *this, actor, tree.blackboard})) continue;
    if (!tree.isRunning()) return status = Status::Failure;  // a condition's handler stopped the tree
    Prepare(*choice.statement);
    options.push_back(choice.statement->BlackboardReplace(tree.blackboard));
    // Keeps the original position of each offered choice. If choice 1 of 0, 1, 2 fails its
    // condition, indices is {0, 2}, and the second option must be answered with 2, since Select
    // takes it as a choice and connection index.
    indices.push_back(static_cast<int>(i));
  }
  if (options.empty()) {
    status = Status::Failure;
    tree.Stop(false);
    return status;
  }
  status = Status::Running;
  // The earliest connection made decides this, not the node the run came from.
  const Node* first = inConnections.empty() ? nullptr : tree.node(inConnections.front());
  const bool showLast = first && first->IsStatementNode();
  tree.RequestMultipleChoice(actor, std::move(options), std::move(indices), availableTime, showLast,
                             tree.Guard(std::function<void(int)>([this, &tree](int index) { Select(tree, index); })));
  return status;
}

void MultipleChoiceNode::Select(DialogueTree& tree, int index) {
  // A choice without its connection (data with fewer connections than choices, or an index no option
  // had) fails the node instead of reading past the connections.
  if (index < 0 || static_cast<size_t>(index) >= availableChoices.size() ||
      static_cast<size_t>(index) >= outConnections.size()) {
    tree.NodeError(*this, "option " + std::to_string(index) + " has no outgoing connection (" +
                              std::to_string(outConnections.size()) + " connections for " +
                              std::to_string(availableChoices.size()) + " choices)");
    status = Status::Failure;
    tree.Stop(false);
    return;
  }
  status = Status::Success;
  if (!saySelection) {
    tree.Continue(index);
    return;
  }
  // The first guard is used up, so the spoken line gets its own; it works because this node stays
  // current until Continue moves on.
  tree.RequestSubtitles(tree.ActorOf(*this), availableChoices[static_cast<size_t>(index)].statement->BlackboardReplace(tree.blackboard),
                        tree.Guard([&tree, index] { tree.Continue(index); }));
}

// Run state is not copied: the copy has no tree yet and starts with finished_ true.
ActionNode::ActionNode(const ActionNode& other) : Node(other), parallel(other.parallel) {
  for (auto& a : other.actions) actions.push_back(a->Clone());
}

bool ActionNode::MayWait() const {
  for (auto& a : actions)
    if (a->MayWait()) return true;
  return false;
}

Status ActionNode::Execute(DialogueTree& tree) {
  tree_ = &tree;
  finished_ = false;
  status = Status::Running;
  if (actions.empty()) {
    Ended(true);
    return status;
  }
  if (!parallel) {
    RunFrom(0);
    return status;
  }
  // Set to the full count before any task starts, so one ending at once cannot bring it to zero
  // early: with three tasks it drops to 2.
  running_ = actions.size();
  ActorPtr actor = tree.ActorOf(*this);
  for (auto& a : actions) {
    if (finished_) break;
    auto ended = tree.Guard(std::function<void(bool)>([this](bool ok) {
      if (!ok) return Ended(false);
      if (--running_ == 0) Ended(true);
    }));
    Status s = a->Execute(TaskContext{tree, *this, actor, tree.blackboard}, ended);
    // The task may have ended the list or stopped the tree during its Execute, which makes its
    // returned status stale.
    if (finished_) break;
    if (s == Status::Failure) return Ended(false), status;
    // Counts a task that is done on return; one that returned Running is counted later through
    // ended.
    if (s == Status::Success && --running_ == 0) Ended(true);
  }
  return status;
}

// Tasks that succeed at once are passed in the loop, while a Running one leaves it and its
// callback resumes at the next index. If task 1 of three waits, its callback calls RunFrom(2), and
// after task 2 the list ends.
void ActionNode::RunFrom(size_t index) {
  ActorPtr actor = tree_->ActorOf(*this);
  for (size_t i = index; i < actions.size(); ++i) {
    auto ended = tree_->Guard(std::function<void(bool)>([this, i](bool ok) {
      if (!ok) return Ended(false);
      RunFrom(i + 1);
    }));
    Status s = actions[i]->Execute(TaskContext{*tree_, *this, actor, tree_->blackboard}, ended);
    if (finished_) return;
    if (s == Status::Running) return;
    if (s == Status::Failure) return Ended(false);
  }
  Ended(true);
}

void ActionNode::EndActionList(bool success) {
  // finished_ is true until Execute runs, so an early call returns before tree_ is used.
  if (finished_) return;
  for (auto& a : actions) a->Abandon();
  Ended(success);
}

void ActionNode::Ended(bool success) {
  if (finished_) return;
  // Set before tasks are abandoned, so a callback they trigger cannot end the list twice.
  finished_ = true;
  for (auto& a : actions) a->Abandon();
  status = success ? Status::Success : Status::Failure;
  if (success) {
    // Called last, because outside a Drive it runs the following nodes before returning, and a
    // cycle may execute this node again.
    tree_->Continue(0);
  } else {
    tree_->Stop(false);
  }
}

void ActionNode::Reset() {
  for (auto& a : actions) a->Abandon();
  // Makes a loop still inside Execute or RunFrom quit after the current task.
  finished_ = true;
  Node::Reset();
}

Status ConditionNode::Execute(DialogueTree& tree) {
  const bool pass = !condition || condition->Check(TaskContext{tree, *this, tree.ActorOf(*this), tree.blackboard});
  if (!tree.isRunning()) return status = Status::Failure;
  status = pass ? Status::Success : Status::Failure;
  // With a single connection a failed check gives branch 1, which does not exist, so the dialogue
  // ends successfully.
  const size_t branch = pass ? 0 : 1;
  if (branch >= outConnections.size()) {
    tree.Stop(true);
  } else {
    tree.Continue(static_cast<int>(branch));
  }
  // A failed check chose the second way: for the tree that is a move, not a failure.
  return Status::Success;
}

Status FinishNode::Execute(DialogueTree& tree) {
  status = success ? Status::Success : Status::Failure;
  tree.Stop(success);
  return status;
}

}  // namespace engine::dialogue
