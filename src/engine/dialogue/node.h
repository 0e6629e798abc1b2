#pragma once
// A node of a dialogue tree. Nodes are kept by the tree in a list; connections are indices into that list,
// so a copy of a tree is a copy of its nodes. A node reached by the tree runs Execute; what it returns is
// its status. A node that is done moves the tree on itself (Continue or Stop of the tree), now or later.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::dialogue {

class DialogueTree;
class Statement;

enum class Status : int { Failure = 0, Success = 1, Running = 2, Resting = 3 };

class Node {
 public:
  virtual ~Node() = default;

  std::string id;
  // Whose node it is: a name among the tree's actors, or "" for the actor the dialogue started with.
  std::string actorName;
  Status status = Status::Resting;
  std::vector<int> outConnections;  // target node indices, in order
  std::vector<int> inConnections;   // source node indices, in the order the connections were made

  virtual const char* typeName() const = 0;
  virtual Status Execute(DialogueTree& tree) = 0;
  // The tree stopped or left the node: whatever it started is abandoned.
  virtual void Reset() { status = Status::Resting; }
  virtual std::unique_ptr<Node> Clone() const = 0;
  // A statement node (what says a line): a choice that follows one shows that line with its options.
  virtual bool IsStatementNode() const { return false; }
  // Whether reaching the node can wait for the program; a cycle through nodes that never wait would
  // spin without end, which the validation reports.
  virtual bool MayWait() const { return false; }
  // How many outgoing connections the node takes (the JSON's "next" may hold no more).
  virtual size_t maxOutConnections() const { return 1; }
  // How many it should have to be complete (choices: one per choice); the validation reports fewer.
  virtual size_t wantedOutConnections() const { return 0; }
  // Every statement the node holds (for the checks of quoted variables).
  virtual void ForEachStatement(const std::function<void(const Statement&)>&) const {}
};

}  // namespace engine::dialogue
