#pragma once
// The scripts' one call to receive every dialogue tree's notifications and requests.
#include <functional>

#include "engine/dialogue/dialogue_tree.h"
#include "host/common/singleton.h"

namespace Common::Utils {

class DialogueTreeUtil : public Common::Template::Singleton<DialogueTreeUtil> {
 public:
  using TreeHandler = std::function<void(engine::dialogue::TreePtr)>;
  void Init() override {}
  // Adds each handler to the framework's notification of the same name; handlers already there stay,
  // so a second call with the same handlers makes each run twice.
  void InitDialogueTree(TreeHandler OnDialogueStarted, TreeHandler OnDialoguePaused, TreeHandler OnDialogueFinished,
                        std::function<void(engine::dialogue::SubtitlesRequestPtr)> OnSubtitlesRequest,
                        std::function<void(engine::dialogue::MultipleChoiceRequestPtr)> OnMultipleChoiceRequest);
};

}  // namespace Common::Utils
