#pragma once
// What a step of a dialogue says: a text with an optional audio clip name and meta text. Programs derive
// their own statement records; a copy keeps the derived fields.
#include <memory>
#include <string>

#include "engine/dialogue/blackboard.h"

namespace engine::dialogue {

class Statement {
 public:
  Statement() = default;
  explicit Statement(std::string text) : text(std::move(text)) {}
  virtual ~Statement() = default;

  std::string text;
  std::string audio;
  std::string meta;

  virtual std::shared_ptr<Statement> Clone() const { return std::make_shared<Statement>(*this); }
  // A copy whose text has the blackboard's variables put in; the original keeps its "[name]"s.
  std::shared_ptr<Statement> BlackboardReplace(const Blackboard& blackboard) const {
    auto copy = Clone();
    copy->text = blackboard.ReplaceVariables(text);
    return copy;
  }
};

using StatementPtr = std::shared_ptr<Statement>;

}  // namespace engine::dialogue
