// Fuzz target: a dialogue tree's JSON, read with the game's kinds registered, checked, copied and run
// with handlers that answer at once. Bad input must end in nothing and a reason; a tree that reads must
// check, copy and run to an end or to a bounded stop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/dialogue/tree_json.h"
#include "host/widgets/dialogue_nodes.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

using engine::dialogue::DialogueTree;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (engine::Log::SetStandardError(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto tree = engine::dialogue::ParseDialogueTree(text, error);
  if (!tree) {
    Check(!error.empty());
    return 0;
  }
  Check(!tree->nodes().empty() && tree->node(tree->startIndex));
  for (auto& n : tree->nodes()) {
    Check(n->outConnections.size() <= n->maxOutConnections());
    for (int to : n->outConnections) Check(tree->node(to) != nullptr);
  }
  (void)engine::dialogue::ValidateDialogueTree(*tree);
  auto copy = tree->Clone();
  Check(copy->nodes().size() == tree->nodes().size());

  // Answer everything at once, with the last option; a tree that keeps asking is stopped.
  DialogueTree::ClearNotifications();
  int requests = 0;
  DialogueTree::OnSubtitlesRequest.Add([&](engine::dialogue::SubtitlesRequestPtr r) {
    if (++requests > 2000) return copy->Stop(false);
    r->Continue();
  });
  DialogueTree::OnMultipleChoiceRequest.Add([&](engine::dialogue::MultipleChoiceRequestPtr r) {
    Check(r->options.size() == r->indices.size() && !r->options.empty());
    if (++requests > 2000) return copy->Stop(false);
    r->SelectOption(r->indices.back() + (requests % 3 == 0 ? 1 : 0));  // now and then one past the last
  });
  bool ended = false;
  copy->Start(nullptr, [&](bool) { ended = true; });
  // Every request is answered at once, so nothing can hold the run: it has ended.
  Check(ended && !copy->isRunning());
  DialogueTree::ClearNotifications();
  return 0;
}
