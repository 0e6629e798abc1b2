/*
 * Connects a scene object to a private dialogue tree: the graph setters replace graph_, and the
 * other methods pass their calls to it. Each way of replacing or destroying the graph stops a
 * running dialogue as unsuccessful first, so its finished callback still hears the end. A graph
 * must be set before starting a dialogue or naming actors.
 */
#include "engine/dialogue/dialogue_tree_controller.h"

#include "engine/assets/asset.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/dialogue/tree_json.h"

namespace engine::dialogue {

DialogueTreeController::~DialogueTreeController() {
  if (graph_) graph_->Stop(false);
}

void DialogueTreeController::SetGraph(const TreePtr& tree) {
  if (graph_) graph_->Stop(false);
  graph_ = tree ? tree->Clone() : nullptr;
}

bool DialogueTreeController::SetGraphFromAsset(const DataAsset* asset) {
  if (!asset) {
    Log::Error("DialogueTreeController: no dialogue tree asset");
    return false;
  }
  // The tree is read before the old one is stopped, so bad data leaves the current graph and its
  // run untouched.
  std::string error;
  auto tree = ReadDialogueTree(asset->data(), error);
  if (!tree) {
    Log::Error("DialogueTreeController: " + asset->path() + " is not a dialogue tree: " + error);
    return false;
  }
  if (tree->name.empty()) tree->name = asset->name();
  if (graph_) graph_->Stop(false);
  graph_ = std::move(tree);
  return true;
}

bool DialogueTreeController::SetGraphFromText(const std::string& json) {
  std::string error;
  auto tree = ParseDialogueTree(json, error);
  if (!tree) {
    Log::Error("DialogueTreeController: not a dialogue tree: " + error);
    return false;
  }
  if (graph_) graph_->Stop(false);
  graph_ = std::move(tree);
  return true;
}

void DialogueTreeController::StartDialogue(std::function<void(bool)> finished) {
  StartDialogue(nullptr, std::move(finished));
}

// While a dialogue runs, the tree ignores this call and the new callback is dropped.
void DialogueTreeController::StartDialogue(ActorPtr instigator, std::function<void(bool)> finished) {
  if (!graph_) {
    Log::Error("DialogueTreeController: there is no dialogue tree to start");
    return;
  }
  if (!instigator) {
    SceneObject* o = sceneObject();
    instigator = std::make_shared<DialogueActor>(o ? o->name() : DialogueTree::kInstigatorName, o);
  }
  graph_->Start(std::move(instigator), std::move(finished));
}

void DialogueTreeController::StopDialogue() {
  // Stopping on request counts as success, unlike the stops caused by replacement or destruction.
  if (graph_) graph_->Stop(true);
}

void DialogueTreeController::PauseDialogue() {
  if (graph_) graph_->Pause();
}

void DialogueTreeController::ResumeDialogue() {
  if (graph_) graph_->Resume();
}

void DialogueTreeController::SetActorReference(const std::string& actorName, SceneObject* object) {
  if (!graph_) return;
  // A null object still gives an actor, one without a body, rather than erasing the entry. The
  // reference belongs to this graph and is gone when another is set.
  graph_->SetActorReference(actorName, std::make_shared<DialogueActor>(actorName, object));
}

void DialogueTreeController::OnDestroy() {
  if (graph_) graph_->Stop(false);
}

}  // namespace engine::dialogue
