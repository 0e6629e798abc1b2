/*
 * Stores a dialogue's named values and puts them into text. ReplaceVariables and QuotedNames both
 * walk a text with ScanQuotes, so they agree on what counts as a quoted name; the first looks each
 * name up and inserts its Variable::Text, the second only collects it.
 */
#include "engine/dialogue/blackboard.h"

#include <cmath>

namespace engine::dialogue {

std::string Variable::Text() const {
  if (value_.is_string()) return value_.get<std::string>();
  if (value_.is_null()) return "";
  if (value_.is_number_float()) {
    double d = value_.get<double>();
    // 3.0 gives "3", while 2.5 falls through to dump(). The size limit keeps the cast well inside
    // long long.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
  }
  return value_.dump();
}

Blackboard::Blackboard(const Blackboard& other) { *this = other; }

Blackboard& Blackboard::operator=(const Blackboard& other) {
  if (this == &other) return *this;
  variables_.clear();
  // Clones the variable instead of sharing its pointer. Pointers obtained from this board before
  // the assignment no longer belong to it.
  for (auto& [name, v] : other.variables_) variables_[name] = std::make_shared<Variable>(*v);
  return *this;
}

std::shared_ptr<Variable> Blackboard::GetVariable(const std::string& name) const {
  auto it = variables_.find(name);
  return it == variables_.end() ? nullptr : it->second;
}

std::shared_ptr<Variable> Blackboard::SetVariable(const std::string& name, nlohmann::json value) {
  auto& slot = variables_[name];
  // An existing variable is changed in place, so everyone holding its pointer sees the new value.
  if (slot) {
    slot->SetValue(std::move(value));
  } else {
    slot = std::make_shared<Variable>(name, std::move(value));
  }
  return slot;
}

namespace {
// Calls `quoted(begin, end)` for each "[name]" (a name holds no bracket), `plain` for the text between.
template <typename Quoted, typename Plain>
void ScanQuotes(std::string_view text, Quoted quoted, Plain plain) {
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find('[', at);
    if (open == std::string_view::npos) break;
    size_t close = text.find_first_of("[]", open + 1);
    if (close == std::string_view::npos) break;
    if (text[close] == '[') {  // "[a [b]": the first bracket is plain text
      plain(text.substr(at, close - at));
      at = close;
      continue;
    }
    plain(text.substr(at, open - at));
    // In "Hi [x]!" open is 3 and close is 5, so the whole is "[x]", the name is "x" and scanning
    // resumes at 6.
    quoted(text.substr(open, close + 1 - open), text.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  plain(text.substr(at));
}
}  // namespace

std::string Blackboard::ReplaceVariables(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  ScanQuotes(
      text,
      [&](std::string_view whole, std::string_view name) {
        auto it = variables_.find(std::string(name));
        if (it == variables_.end()) {
          out += whole;
        } else {
          out += it->second->Text();
        }
      },
      [&](std::string_view plain) { out += plain; });
  return out;
}

std::vector<std::string> QuotedNames(std::string_view text) {
  std::vector<std::string> names;
  ScanQuotes(
      text, [&](std::string_view, std::string_view name) { names.emplace_back(name); }, [](std::string_view) {});
  return names;
}

}  // namespace engine::dialogue
