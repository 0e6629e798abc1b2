#pragma once
// The component that owns and runs a dialogue tree on a scene object. Each controller runs its own copy,
// so two controllers given the same tree never share a run; the actor the dialogue starts with is the
// controller's scene object unless the caller names another.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/dialogue/dialogue_tree.h"

namespace engine {
class DataAsset;
}

namespace engine::dialogue {

class DialogueTreeController : public Component {
 public:
  ~DialogueTreeController() override;
  const TreePtr& graph() const { return graph_; }
  // Takes a copy of `tree` (null clears). A running dialogue is stopped first.
  void SetGraph(const TreePtr& tree);
  // Reads the tree from a data asset; false and the reason logged when it is not a valid tree.
  bool SetGraphFromAsset(const DataAsset* asset);
  bool SetGraphFromText(const std::string& json);

  void StartDialogue(std::function<void(bool)> finished = {});
  void StartDialogue(ActorPtr instigator, std::function<void(bool)> finished = {});
  void StopDialogue();
  void PauseDialogue();
  void ResumeDialogue();
  bool isRunning() const { return graph_ && graph_->isRunning(); }
  bool isPaused() const { return graph_ && graph_->isPaused(); }
  void SetActorReference(const std::string& actorName, SceneObject* object);

  void OnDestroy() override;

 private:
  TreePtr graph_;
};

}  // namespace engine::dialogue
