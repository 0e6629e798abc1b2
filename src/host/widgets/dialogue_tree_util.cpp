/*
 * Hands five caller-supplied callbacks to the static events of DialogueTree, so they are tied to
 * no single tree object.
 */
#include "host/widgets/dialogue_tree_util.h"

namespace Common::Utils {

void DialogueTreeUtil::InitDialogueTree(TreeHandler OnDialogueStarted, TreeHandler OnDialoguePaused,
                                        TreeHandler OnDialogueFinished,
                                        std::function<void(engine::dialogue::SubtitlesRequestPtr)> OnSubtitlesRequest,
                                        std::function<void(engine::dialogue::MultipleChoiceRequestPtr)> OnMultipleChoiceRequest) {
  using engine::dialogue::DialogueTree;
  // The bare names are the parameters, so the framework's events need the DialogueTree prefix.
  // Each handler arrives by value and is moved on, which leaves the parameter spent afterwards.
  DialogueTree::OnDialogueStarted.Add(std::move(OnDialogueStarted));
  DialogueTree::OnDialoguePaused.Add(std::move(OnDialoguePaused));
  DialogueTree::OnDialogueFinished.Add(std::move(OnDialogueFinished));
  DialogueTree::OnSubtitlesRequest.Add(std::move(OnSubtitlesRequest));
  DialogueTree::OnMultipleChoiceRequest.Add(std::move(OnMultipleChoiceRequest));
}

}  // namespace Common::Utils
