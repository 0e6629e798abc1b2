/*
 * Replaces a record's texts with localised ones, found through a single shared lookup function.
 */
#include "host/widgets/dialogue_statements.h"

namespace Common::UI {

DialogueLocalization& DialogueLocalization::links() {
  static DialogueLocalization links;
  return links;
}

std::optional<std::string> DialogueLocalization::Localize(const std::string& textID) {
  auto& fn = links().localize;
  // Without a lookup, the empty optional tells callers to keep their text.
  if (!fn) return std::nullopt;
  return fn(textID);
}

void DialogStatement::Localize() {
  // An empty key leaves the authored name in place.
  if (!nameID.empty())
    if (auto t = DialogueLocalization::Localize(nameID)) name = *t;
  if (!textID.empty())
    if (auto t = DialogueLocalization::Localize(textID)) text = *t;
}

void ChatStatement::Localize() {
  if (!textID.empty())
    if (auto t = DialogueLocalization::Localize(textID)) text = *t;
}

}  // namespace Common::UI
