#pragma once
// A dialogue tree's variables: named values (booleans, numbers, texts) that conditions read, actions write
// and statements quote as "[name]".
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine::dialogue {

class Variable {
 public:
  Variable(std::string name, nlohmann::json value) : name_(std::move(name)), value_(std::move(value)) {}
  const std::string& name() const { return name_; }
  const nlohmann::json& value() const { return value_; }
  void SetValue(nlohmann::json value) { value_ = std::move(value); }
  // The value as a statement shows it: texts as they are, whole numbers without a point, true/false.
  std::string Text() const;

 private:
  std::string name_;
  nlohmann::json value_;
};

class Blackboard {
 public:
  Blackboard() = default;
  // Copies hold their own variables: a copy of a tree never writes into the original's.
  Blackboard(const Blackboard& other);
  Blackboard& operator=(const Blackboard& other);
  Blackboard(Blackboard&&) = default;
  Blackboard& operator=(Blackboard&&) = default;

  std::shared_ptr<Variable> GetVariable(const std::string& name) const;
  // Adds the variable when it is missing.
  std::shared_ptr<Variable> SetVariable(const std::string& name, nlohmann::json value);
  bool Has(const std::string& name) const { return variables_.count(name) != 0; }
  const std::map<std::string, std::shared_ptr<Variable>>& variables() const { return variables_; }

  // Every "[name]" whose name is a variable becomes the variable's text; other brackets stay. One pass,
  // so a value that itself holds "[x]" is not expanded again.
  std::string ReplaceVariables(std::string_view text) const;

 private:
  std::map<std::string, std::shared_ptr<Variable>> variables_;
};

// The names quoted as "[name]" in a text, in order (repeats kept).
std::vector<std::string> QuotedNames(std::string_view text);

}  // namespace engine::dialogue
