/*
 * Keeps the nodes in a list and runs them one at a time, addressing them by index. Start and
 * EnterNode put the next index in pending_ and call Drive, whose loop enters nodes until one
 * waits, the tree pauses or the run ends. Nodes answer by calling Continue or Stop, either inside
 * Execute or later from a guarded callback. Every end of a run goes through Stop, and the run
 * serial together with the current index decides whether a late callback still counts.
 */
#include "engine/dialogue/dialogue_tree.h"

#include "engine/core/log.h"

namespace engine::dialogue {

// The returned index stays valid because nothing takes nodes out of the list, so connections can
// store it; the first node gets 0. The node must not be null, since IndexOf and Clone dereference
// every entry.
int DialogueTree::AddNode(std::unique_ptr<Node> node) {
  nodes_.push_back(std::move(node));
  return static_cast<int>(nodes_.size()) - 1;
}

Node* DialogueTree::node(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return nullptr;
  return nodes_[static_cast<size_t>(index)].get();
}

// The source's limit is read now, so a multiple choice needs its choices before its connections:
// with two choices it takes two and refuses a third.
bool DialogueTree::Connect(int from, int to) {
  Node* source = node(from);
  Node* target = node(to);
  if (!source || !target || source->outConnections.size() >= source->maxOutConnections()) return false;
  source->outConnections.push_back(to);
  target->inConnections.push_back(from);
  return true;
}

int DialogueTree::IndexOf(const std::string& id) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i]->id == id) return static_cast<int>(i);
  return -1;
}

// Null removes the entry instead of being stored, so Clone can dereference every actor it finds.
void DialogueTree::SetActorReference(const std::string& actorName, ActorPtr actor) {
  if (actor) {
    actors_[actorName] = std::move(actor);
  } else {
    actors_.erase(actorName);
  }
}

ActorPtr DialogueTree::ActorOf(const Node& n) {
  if (n.actorName.empty() || n.actorName == kInstigatorName) {
    if (!instigator_) instigator_ = std::make_shared<DialogueActor>(kInstigatorName);
    return instigator_;
  }
  // Looking up an unknown name adds it, so later calls return the same actor.
  auto& slot = actors_[n.actorName];
  if (!slot) slot = std::make_shared<DialogueActor>(n.actorName);
  return slot;
}

TreePtr DialogueTree::Clone() const {
  auto copy = std::make_shared<DialogueTree>();
  copy->name = name;
  copy->blackboard = blackboard;
  copy->startIndex = startIndex;
  for (auto& n : nodes_) {
    // Connections are indices, so they hold in the copy without being rewritten.
    auto c = n->Clone();
    c->status = Status::Resting;
    copy->nodes_.push_back(std::move(c));
  }
  for (auto& [actorName, actor] : actors_)
    copy->actors_[actorName] = std::make_shared<DialogueActor>(actor->name, actor->sceneObject.get());
  return copy;
}

void DialogueTree::Start(ActorPtr instigator, std::function<void(bool)> finished) {
  if (running_) return;
  auto self = weak_from_this().lock();
  if (!self) {
    Log::Error("Dialogue tree \"" + name + "\": a tree runs only when it is shared (made with make_shared)");
    return;
  }
  if (!node(startIndex)) {
    Log::Error("Dialogue tree \"" + name + "\": it has no start node");
    if (finished) finished(false);
    return;
  }
  running_ = true;
  paused_ = false;
  // Callbacks guarded in an earlier run carry the old serial and now do nothing.
  ++serial_;
  lastError_.clear();
  instigator_ = instigator ? std::move(instigator) : std::make_shared<DialogueActor>(kInstigatorName);
  finished_ = std::move(finished);
  for (auto& n : nodes_) n->Reset();
  current_ = -1;
  // Queued before the event is raised: a handler that stops the tree clears it, and one that
  // pauses leaves it for Resume.
  pending_ = startIndex;
  OnDialogueStarted.Raise(self);
  Drive();
}

void DialogueTree::Stop(bool success) {
  if (!running_) return;
  auto self = shared_from_this();
  // The run is marked as over before nodes are reset or handlers called, so a guarded callback
  // fired from there is ignored and a handler may call Start.
  running_ = false;
  paused_ = false;
  pending_ = -1;
  current_ = -1;
  for (auto& n : nodes_)
    if (n->status == Status::Running) n->Reset();
  // Taken out first, because a handler of OnDialogueFinished may start a new run that sets
  // finished_ again.
  auto finished = std::move(finished_);
  finished_ = nullptr;
  OnDialogueFinished.Raise(self);
  if (finished) finished(success);
}

void DialogueTree::Pause() {
  if (!running_ || paused_) return;
  paused_ = true;
  OnDialoguePaused.Raise(shared_from_this());
}

void DialogueTree::Resume() {
  if (!running_ || !paused_) return;
  paused_ = false;
  Drive();
}

void DialogueTree::Continue(int index) {
  if (!running_) return;
  Node* n = currentNode();
  if (!n) return;
  if (n->outConnections.empty()) {
    Stop(true);
    return;
  }
  if (index < 0 || static_cast<size_t>(index) >= n->outConnections.size()) {
    NodeError(*n, "it has no outgoing connection " + std::to_string(index));
    Stop(false);
    return;
  }
  EnterNode(n->outConnections[static_cast<size_t>(index)]);
}

void DialogueTree::EnterNode(int index) {
  if (!running_) return;
  if (!node(index)) {
    Log::Error("Dialogue tree \"" + name + "\": there is no node " + std::to_string(index));
    Stop(false);
    return;
  }
  // Inside a running Drive this just leaves the index for its loop; a second call before the move
  // replaces the first.
  pending_ = index;
  Drive();
}

void DialogueTree::Drive() {
  // A nested call returns here and the outer loop picks up pending_; when paused, pending_ waits
  // until Resume calls again.
  if (driving_ || paused_ || !running_) return;
  auto self = shared_from_this();  // handlers may drop the last owner while the tree moves
  struct Flag {
    bool& f;
    ~Flag() { f = false; }
  } flag{driving_ = true};
  // Counts one call of Drive, so a cycle that waits somewhere starts again from zero.
  size_t steps = 0;
  while (running_ && !paused_ && pending_ >= 0) {
    const int index = pending_;
    pending_ = -1;
    Node& n = *nodes_[static_cast<size_t>(index)];
    if (++steps > kMaxNodesPerMove) {
      NodeError(n, "more than " + std::to_string(kMaxNodesPerMove) +
                       " nodes ran in one move without waiting (a cycle that never waits?); the tree stops");
      Stop(false);
      break;
    }
    current_ = index;
    n.status = Status::Running;
    const Status result = n.Execute(*this);
    // After a stop inside Execute the status is left as the node and Stop set it.
    if (running_) n.status = result;
    // A failure ends the run only if the node has not chosen a move. The pending_ test also spares
    // a new run that a handler started during Execute.
    if (result == Status::Failure && running_ && pending_ < 0 && current_ == index) Stop(false);
  }
}

void DialogueTree::NodeError(const Node& n, const std::string& message) {
  lastError_ = message;
  Log::Error("Dialogue tree \"" + name + "\", node \"" + n.id + "\" (" + n.typeName() + "): " + message);
}

// Remembers the serial and node of this moment. A callback made at node 4 does nothing once node 5
// is current.
std::function<void()> DialogueTree::Guard(std::function<void()> fn) {
  auto done = std::make_shared<bool>(false);
  return [weak = weak_from_this(), serial = serial_, at = current_, done, fn = std::move(fn)]() {
    auto tree = weak.lock();
    if (!tree || *done || !tree->running_ || tree->serial_ != serial || tree->current_ != at) return;
    *done = true;
    fn();
  };
}

void DialogueTree::RequestSubtitles(ActorPtr actor, StatementPtr statement, std::function<void()> continuation) {
  // Without a continuation nothing waits for an answer, so a missing handler needs no warning.
  if (OnSubtitlesRequest.count() == 0 && continuation)
    Log::Warning("Dialogue tree \"" + name + "\": nobody handles subtitle requests; the tree waits");
  OnSubtitlesRequest.Raise(std::make_shared<SubtitlesRequestInfo>(std::move(actor), std::move(statement), std::move(continuation)));
}

void DialogueTree::RequestMultipleChoice(ActorPtr actor, std::vector<StatementPtr> options, std::vector<int> indices,
                                         float availableTime, bool showLastStatement, std::function<void(int)> select) {
  if (OnMultipleChoiceRequest.count() == 0)
    Log::Warning("Dialogue tree \"" + name + "\": nobody handles multiple-choice requests; the tree waits");
  OnMultipleChoiceRequest.Raise(std::make_shared<MultipleChoiceRequestInfo>(
      std::move(actor), std::move(options), std::move(indices), availableTime, showLastStatement, std::move(select)));
}

void DialogueTree::ClearNotifications() {
  OnDialogueStarted.Clear();
  OnDialoguePaused.Clear();
  OnDialogueFinished.Clear();
  OnSubtitlesRequest.Clear();
  OnMultipleChoiceRequest.Clear();
}

}  // namespace engine::dialogue
