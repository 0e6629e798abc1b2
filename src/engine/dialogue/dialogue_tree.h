#pragma once
// A dialogue tree: nodes with connections, a blackboard, named actors, and the run of it. One node is
// current at a time; the tree moves on when that node continues it (now, or later from a request's
// continuation). Moves made during a move are queued, not nested, so a long run of nodes that continue at
// once takes no stack; the number of nodes one move may pass without anything waiting is bounded.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/dialogue/blackboard.h"
#include "engine/dialogue/node.h"
#include "engine/dialogue/notification.h"
#include "engine/dialogue/requests.h"

namespace engine::dialogue {

class DialogueTree;
using TreePtr = std::shared_ptr<DialogueTree>;

class DialogueTree : public std::enable_shared_from_this<DialogueTree> {
 public:
  // Nodes passed in one move before the tree is stopped as running without end.
  static constexpr size_t kMaxNodesPerMove = 100000;
  // The name a node's actor takes for the actor the dialogue started with.
  static constexpr const char* kInstigatorName = "INSTIGATOR";

  DialogueTree() = default;
  DialogueTree(const DialogueTree&) = delete;
  DialogueTree& operator=(const DialogueTree&) = delete;

  std::string name;
  Blackboard blackboard;

  // Building.
  int AddNode(std::unique_ptr<Node> node);
  // False for an index out of range or a connection the source cannot take.
  bool Connect(int from, int to);
  const std::vector<std::unique_ptr<Node>>& nodes() const { return nodes_; }
  Node* node(int index) const;
  int IndexOf(const std::string& id) const;
  int startIndex = 0;

  // Actors by name (a node's actorName); a name without an entry gets an actor of that name and no body.
  void SetActorReference(const std::string& actorName, ActorPtr actor);
  const std::map<std::string, ActorPtr>& actors() const { return actors_; }
  ActorPtr ActorOf(const Node& node);
  const ActorPtr& instigator() const { return instigator_; }

  // A copy with its own nodes, statements, blackboard and actors, not running.
  TreePtr Clone() const;

  // Running. Start does nothing while the tree runs; `finished` is told success or failure at the end.
  void Start(ActorPtr instigator, std::function<void(bool)> finished = {});
  void Stop(bool success = true);
  void Pause();
  void Resume();
  // Leaves the current node through its outgoing connection `index`. A node without connections ends
  // the dialogue successfully; an index it does not have ends it unsuccessfully.
  void Continue(int index = 0);
  // Moves to the node at `index` (a node's own jump).
  void EnterNode(int index);
  bool isRunning() const { return running_; }
  bool isPaused() const { return paused_; }
  Node* currentNode() const { return node(current_); }
  // Which run this is: a callback made in one run does nothing in a later one.
  uint64_t runSerial() const { return serial_; }
  // What ended the last run unsuccessfully, when a node said (empty otherwise).
  const std::string& lastError() const { return lastError_; }
  // A node's error: logged with the tree's and the node's name, kept as lastError.
  void NodeError(const Node& node, const std::string& message);

  // Wraps `fn` so that it runs at most once, and only while the tree is alive, in this run, at the node
  // that was current when the guard was made.
  std::function<void()> Guard(std::function<void()> fn);
  template <typename T>
  std::function<void(T)> Guard(std::function<void(T)> fn) {
    auto done = std::make_shared<bool>(false);
    return [weak = weak_from_this(), serial = serial_, at = current_, done, fn = std::move(fn)](T value) {
      auto tree = weak.lock();
      if (!tree || *done || !tree->running_ || tree->serial_ != serial || tree->current_ != at) return;
      *done = true;
      fn(std::move(value));
    };
  }

  // Requests to the program, through the global notifications.
  void RequestSubtitles(ActorPtr actor, StatementPtr statement, std::function<void()> continuation);
  void RequestMultipleChoice(ActorPtr actor, std::vector<StatementPtr> options, std::vector<int> indices,
                             float availableTime, bool showLastStatement, std::function<void(int)> select);

  // Process-wide notifications of every tree.
  static inline Notification<TreePtr> OnDialogueStarted;
  static inline Notification<TreePtr> OnDialoguePaused;
  static inline Notification<TreePtr> OnDialogueFinished;
  static inline Notification<SubtitlesRequestPtr> OnSubtitlesRequest;
  static inline Notification<MultipleChoiceRequestPtr> OnMultipleChoiceRequest;
  static void ClearNotifications();

 private:
  void Drive();
  std::vector<std::unique_ptr<Node>> nodes_;
  std::map<std::string, ActorPtr> actors_;
  ActorPtr instigator_;
  std::function<void(bool)> finished_;
  bool running_ = false;
  bool paused_ = false;
  bool driving_ = false;
  int current_ = -1;
  int pending_ = -1;
  uint64_t serial_ = 0;
  std::string lastError_;
};

}  // namespace engine::dialogue
