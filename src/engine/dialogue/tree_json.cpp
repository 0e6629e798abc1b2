/*
 * Turns JSON into a dialogue tree in passes: variables and actors, then the nodes, then their
 * connections, the start node and last the variables that tasks named. What a node, action or
 * condition holds is read by a function looked up under its "type", and the kinds built in here
 * are registered by the initializer at the end. One ParseContext goes through all readers; it
 * keeps the first error and the place it belongs to, and a failed read gives no tree.
 * ValidateDialogueTree works on a finished tree and collects its problems in a list instead of
 * stopping at the first.
 */
#include "engine/dialogue/tree_json.h"

#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/dialogue/builtin_tasks.h"
#include "engine/dialogue/nodes.h"

namespace engine::dialogue {

using nlohmann::json;

namespace {

// One table for each reader type, so an action and a node may share a "type" name. The table is a
// local static, made at its first use, because registrations run while globals are being
// initialized and must not depend on the order of that.
template <typename Reader>
std::map<std::string, Reader>& Readers() {
  static std::map<std::string, Reader> readers;
  return readers;
}

// The common front of all three kinds: checks for an object, takes its "type" and hands the whole
// object to the reader. Fail returns a bool, so the comma operator drops it and returns null in
// the same statement.
template <typename Reader, typename Result>
Result ReadKind(const json& j, ParseContext& ctx, const char* what) {
  if (!j.is_object()) return ctx.Fail(std::string("a ") + what + " is an object"), nullptr;
  std::string type;
  if (!ReadText(j, "type", type, ctx, true)) return nullptr;
  auto& readers = Readers<Reader>();
  auto it = readers.find(type);
  if (it == readers.end()) return ctx.Fail(std::string("unknown ") + what + " type \"" + type + "\""), nullptr;
  return it->second(j, ctx);
}

}  // namespace

// Registering a name again replaces its earlier reader.
void RegisterNodeType(const std::string& type, NodeReader reader) { Readers<NodeReader>()[type] = std::move(reader); }
void RegisterActionType(const std::string& type, ActionReader reader) { Readers<ActionReader>()[type] = std::move(reader); }
void RegisterConditionType(const std::string& type, ConditionReader reader) {
  Readers<ConditionReader>()[type] = std::move(reader);
}

std::unique_ptr<ActionTask> ReadAction(const json& j, ParseContext& ctx) {
  return ReadKind<ActionReader, std::unique_ptr<ActionTask>>(j, ctx, "action");
}

std::unique_ptr<ConditionTask> ReadCondition(const json& j, ParseContext& ctx) {
  auto c = ReadKind<ConditionReader, std::unique_ptr<ConditionTask>>(j, ctx, "condition");
  // "invert" is read here for every condition kind, so a condition reader need not handle it.
  if (c && !ReadBool(j, "invert", c->invert, ctx)) return nullptr;
  return c;
}

// A missing required field is an error. An empty text counts as present, so a caller that needs
// more than that checks it itself, as the node "id" does.
bool ReadText(const json& obj, const char* key, std::string& out, ParseContext& ctx, bool required) {
  auto it = obj.find(key);
  if (it == obj.end()) return required ? ctx.Fail(std::string("\"") + key + "\" is missing") : true;
  if (!it->is_string()) return ctx.Fail(std::string("\"") + key + "\" is a text");
  out = it->get<std::string>();
  return true;
}

bool ReadBool(const json& obj, const char* key, bool& out, ParseContext& ctx) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_boolean()) return ctx.Fail(std::string("\"") + key + "\" is true or false");
  out = it->get<bool>();
  return true;
}

// Reads an integer and checks it against both ends of the range, which are included. A number
// written with a fraction part is refused even when it is whole: 3 reads, 3.0 does not.
bool ReadWhole(const json& obj, const char* key, long long& out, ParseContext& ctx, long long min, long long max) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  const std::string range = " from " + std::to_string(min) + " to " + std::to_string(max);
  long long v = 0;
  if (it->is_number_integer()) {
    // An unsigned value above the largest long long has to be caught before the conversion below,
    // which would wrap it: 18446744073709551615 would arrive as -1 and could pass the range check.
    if (it->is_number_unsigned() && it->get<unsigned long long>() > static_cast<unsigned long long>(max))
      return ctx.Fail(std::string("\"") + key + "\" is a whole number" + range);
    v = it->get<long long>();
  } else {
    return ctx.Fail(std::string("\"") + key + "\" is a whole number" + range);
  }
  if (v < min || v > max) return ctx.Fail(std::string("\"") + key + "\" is a whole number" + range);
  out = v;
  return true;
}

bool ReadNumber(const json& obj, const char* key, double& out, ParseContext& ctx, double min, double max) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_number()) return ctx.Fail(std::string("\"") + key + "\" is a number");
  double v = it->get<double>();
  // The finite test comes on its own because NaN compares false with both ends and would otherwise
  // count as in range.
  if (!std::isfinite(v) || v < min || v > max)
    return ctx.Fail(std::string("\"") + key + "\" is a number from " + std::to_string(min) + " to " + std::to_string(max));
  out = v;
  return true;
}

// The list replaces what `out` held. It is cleared only once the value is known to be a list of
// allowed size; when a later item is not a text, `out` keeps the items read before it.
bool ReadTexts(const json& obj, const char* key, std::vector<std::string>& out, ParseContext& ctx) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  if (!it->is_array() || it->size() > kMaxListItems)
    return ctx.Fail(std::string("\"") + key + "\" is a list of at most " + std::to_string(kMaxListItems) + " texts");
  out.clear();
  for (auto& t : *it) {
    if (!t.is_string()) return ctx.Fail(std::string("\"") + key + "\" is a list of texts");
    out.push_back(t.get<std::string>());
  }
  return true;
}

// All three fields are optional, so an empty object is a valid statement. Reading stops at the
// first bad field.
bool ReadStatementFields(const json& j, Statement& s, ParseContext& ctx) {
  if (!j.is_object()) return ctx.Fail("a statement is an object");
  return ReadText(j, "text", s.text, ctx) && ReadText(j, "audio", s.audio, ctx) && ReadText(j, "meta", s.meta, ctx);
}

TreePtr ReadDialogueTree(const json& j, std::string& error) {
  ParseContext ctx;
  // Hands the collected error to the caller; used after a comma so that a failure stays one return
  // statement.
  auto fail = [&]() -> TreePtr {
    error = ctx.error;
    return nullptr;
  };
  if (!j.is_object()) return ctx.Fail("a dialogue tree is a JSON object"), fail();
  auto tree = std::make_shared<DialogueTree>();
  if (!ReadText(j, "name", tree->name, ctx)) return fail();
  if (j.contains("variables")) {
    const json& vars = j["variables"];
    if (!vars.is_object()) return ctx.Fail("\"variables\" is an object of names and values"), fail();
    for (auto& [name, value] : vars.items()) {
      // Texts quote a variable as "[name]", so a bracket inside a name would make the quote
      // ambiguous.
      if (name.empty() || name.find_first_of("[]") != std::string::npos)
        return ctx.Fail("variable \"" + name + "\": a name is not empty and holds no bracket"), fail();
      // Null, lists and objects are refused: a variable holds one plain value.
      if (!value.is_boolean() && !value.is_number() && !value.is_string())
        return ctx.Fail("variable \"" + name + "\": a value is true/false, a number or a text"), fail();
      tree->blackboard.SetVariable(name, value);
    }
  }
  std::vector<std::string> actors;
  if (!ReadTexts(j, "actors", actors, ctx)) return fail();
  // Each actor starts with its name alone and no scene object.
  for (auto& a : actors) tree->SetActorReference(a, std::make_shared<DialogueActor>(a));

  // The presence test has to come first, since indexing a const JSON object with a key it lacks is
  // not allowed.
  if (!j.contains("nodes") || !j["nodes"].is_array() || j["nodes"].empty() || j["nodes"].size() > kMaxTreeNodes)
    return ctx.Fail("\"nodes\" is a list of 1 to " + std::to_string(kMaxTreeNodes) + " nodes"), fail();
  const json& list = j["nodes"];
  std::unordered_map<std::string, int> byId;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& nj = list[i];
    // Until the id is known, an error can only name the node by its position, counted from 0.
    ctx.where = "node " + std::to_string(i);
    if (!nj.is_object()) return ctx.Fail("a node is an object"), fail();
    std::string id;
    if (!ReadText(nj, "id", id, ctx, true)) return fail();
    if (id.empty()) return ctx.Fail("\"id\" is empty"), fail();
    ctx.where = "node \"" + id + "\"";
    // Tested before the node is read, so that a second node cannot take over the id that "next"
    // and "start" look up.
    if (byId.count(id)) return ctx.Fail("two nodes have this id"), fail();
    // The kind's reader sees the whole node object; the fields shared by all kinds, such as
    // "actor" and "next", are read here instead.
    auto node = ReadKind<NodeReader, std::unique_ptr<Node>>(nj, ctx, "node");
    if (!node) return fail();
    node->id = id;
    if (!ReadText(nj, "actor", node->actorName, ctx)) return fail();
    byId[id] = tree->AddNode(std::move(node));
  }
  // Connections once every node is known: "next" may name nodes further down.
  for (size_t i = 0; i < list.size(); ++i) {
    // Relies on one node having been added for each list entry, in order, so that entry i and tree
    // node i are the same.
    Node& n = *tree->nodes()[i];
    ctx.where = "node \"" + n.id + "\"";
    std::vector<std::string> next;
    if (!ReadTexts(list[i], "next", next, ctx)) return fail();
    // Checked before the first Connect. Too few connections are no error here;
    // ValidateDialogueTree reports those.
    if (next.size() > n.maxOutConnections())
      return ctx.Fail("it takes at most " + std::to_string(n.maxOutConnections()) + " connections, \"next\" names " +
                      std::to_string(next.size())),
             fail();
    // Connections are made in the order "next" names them, so the position in the list decides
    // which way out of the node each one is.
    for (auto& target : next) {
      auto it = byId.find(target);
      if (it == byId.end()) return ctx.Fail("\"next\" names node \"" + target + "\", which is not in the tree"), fail();
      tree->Connect(static_cast<int>(i), it->second);
    }
  }
  // Cleared so that an error about "start" is not blamed on the last node read.
  ctx.where.clear();
  std::string start;
  if (!ReadText(j, "start", start, ctx)) return fail();
  // A missing or empty "start" leaves the tree's own default start index.
  if (!start.empty()) {
    auto it = byId.find(start);
    if (it == byId.end()) return ctx.Fail("\"start\" names node \"" + start + "\", which is not in the tree"), fail();
    tree->startIndex = it->second;
  }
  // Checked at the end, from the names the task readers noted. `where` still holds the node that
  // was being read when the name was noted, so the error points there and not at the end of the
  // file. Names quoted in texts are not among these; ValidateDialogueTree looks at them.
  for (auto& [variable, where] : ctx.variables) {
    if (!tree->blackboard.Has(variable)) {
      ctx.where = where;
      return ctx.Fail("variable \"" + variable + "\" is not in the tree's \"variables\""), fail();
    }
  }
  return tree;
}

TreePtr ParseDialogueTree(std::string_view text, std::string& error) {
  json j;
  // The parser reports bad text by throwing; here that becomes an error text like the other
  // failures.
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    error = std::string("not JSON: ") + e.what();
    return nullptr;
  }
  return ReadDialogueTree(j, error);
}

std::vector<std::string> ValidateDialogueTree(const DialogueTree& tree) {
  std::vector<std::string> problems;
  const auto& nodes = tree.nodes();
  for (auto& n : nodes) {
    if (n->outConnections.size() < n->wantedOutConnections())
      problems.push_back("node \"" + n->id + "\": " + std::to_string(n->outConnections.size()) + " connections for " +
                         std::to_string(n->wantedOutConnections()) + " choices");
    // Visits the statements the node offers and looks up each quoted name, so a name missing from
    // the blackboard is reported for each place that quotes it.
    n->ForEachStatement([&](const Statement& s) {
      for (auto& name : QuotedNames(s.text))
        if (!tree.blackboard.Has(name))
          problems.push_back("node \"" + n->id + "\": the text quotes [" + name + "], which is not in the tree's \"variables\"");
    });
  }
  // Cycles through nodes that never wait: an iterative depth-first search over those nodes only.
  enum : char { kWhite, kGrey, kBlack };
  // White nodes are not visited yet, grey ones are on the path being followed, black ones are
  // finished. An edge to a grey node therefore closes a cycle.
  std::vector<char> colour(nodes.size(), kWhite);
  // The node from which each one was first reached; following it back from a path's end gives the
  // path, which the message is built from.
  std::vector<int> parent(nodes.size(), -1);
  // The limit is looked at only between roots, so the search from one root may take the list past
  // 100.
  for (size_t root = 0; root < nodes.size() && problems.size() < 100; ++root) {
    if (colour[root] != kWhite || nodes[root]->MayWait()) continue;
    // Each stack entry is a node and the position of its next connection to follow. Keeping this
    // in a vector instead of recursing lets a long chain of nodes run without using up the call
    // stack.
    std::vector<std::pair<int, size_t>> stack{{static_cast<int>(root), 0}};
    colour[root] = kGrey;
    while (!stack.empty()) {
      // These refer into the stack, so the push below has to be the last use of them in a round:
      // it may move the entries.
      auto& [at, edge] = stack.back();
      const Node& n = *nodes[static_cast<size_t>(at)];
      if (edge >= n.outConnections.size()) {
        colour[static_cast<size_t>(at)] = kBlack;
        stack.pop_back();
        continue;
      }
      const int to = n.outConnections[edge++];
      // A node that can wait breaks the cycle, so edges into it are not followed.
      if (nodes[static_cast<size_t>(to)]->MayWait()) continue;
      // For connections a to b, b to c and c back to b, the search stands at c with `to` = b.
      // `back` collects c and stops at b, and the chain reads "b" -> "c" -> "b". A node connected
      // to itself leaves `back` empty and gives "b" -> "b". A black target is passed over, as
      // everything reachable from it has been searched.
      if (colour[static_cast<size_t>(to)] == kGrey) {
        std::string chain = "\"" + nodes[static_cast<size_t>(to)]->id + "\"";
        std::vector<std::string> back;
        for (int k = at; k != to && k >= 0; k = parent[static_cast<size_t>(k)]) back.push_back(nodes[static_cast<size_t>(k)]->id);
        for (auto it = back.rbegin(); it != back.rend(); ++it) chain += " -> \"" + *it + "\"";
        chain += " -> \"" + nodes[static_cast<size_t>(to)]->id + "\"";
        problems.push_back("nodes " + chain + " form a cycle that never waits for the player");
      } else if (colour[static_cast<size_t>(to)] == kWhite) {
        colour[static_cast<size_t>(to)] = kGrey;
        parent[static_cast<size_t>(to)] = at;
        stack.push_back({to, 0});
      }
    }
  }
  return problems;
}

// ---------------------------------------------------------------- the framework's kinds

namespace {

// The constant exists for its initializer, which registers the kinds before the program's main
// code runs.
const bool kRegistered = [] {
  RegisterNodeType("Statement", [](const json& j, ParseContext& ctx) -> std::unique_ptr<Node> {
    auto n = std::make_unique<StatementNode>();
    if (!j.contains("statement")) return ctx.Fail("\"statement\" is missing"), nullptr;
    // Fills the statement the new node already holds.
    if (!ReadStatementFields(j["statement"], *n->statement, ctx)) return nullptr;
    n->authoredText = n->statement->text;
    return n;
  });
  RegisterNodeType("MultipleChoice", [](const json& j, ParseContext& ctx) -> std::unique_ptr<Node> {
    auto n = std::make_unique<MultipleChoiceNode>();
    double t = 0;
    // Read as a double, as ReadNumber works in doubles, and narrowed once the value is known to
    // lie from 0 to 10. Left out, it is 0.
    if (!ReadNumber(j, "availableTime", t, ctx, 0, 10) || !ReadBool(j, "saySelection", n->saySelection, ctx)) return nullptr;
    n->availableTime = static_cast<float>(t);
    if (!j.contains("choices") || !j["choices"].is_array() || j["choices"].empty() || j["choices"].size() > kMaxListItems)
      return ctx.Fail("\"choices\" is a list of 1 to " + std::to_string(kMaxListItems) + " choices"), nullptr;
    for (auto& cj : j["choices"]) {
      Choice c;
      if (!cj.is_object()) return ctx.Fail("a choice is an object"), nullptr;
      if (!ReadBool(cj, "isUnfolded", c.isUnfolded, ctx)) return nullptr;
      // When the statement itself has a bad field, that error was recorded first and stays; this
      // message appears only when "statement" is missing.
      if (!cj.contains("statement") || !ReadStatementFields(cj["statement"], *c.statement, ctx))
        return ctx.Fail("a choice needs a \"statement\""), nullptr;
      // A null condition counts as none, so the choice is kept without one.
      if (cj.contains("condition") && !cj["condition"].is_null() && !(c.condition = ReadCondition(cj["condition"], ctx)))
        return nullptr;
      n->availableChoices.push_back(std::move(c));
    }
    return n;
  });
  RegisterNodeType("Action", [](const json& j, ParseContext& ctx) -> std::unique_ptr<Node> {
    auto n = std::make_unique<ActionNode>();
    if (!ReadBool(j, "parallel", n->parallel, ctx)) return nullptr;
    // "actions" may be missing or empty; the node then has no actions.
    if (j.contains("actions")) {
      if (!j["actions"].is_array() || j["actions"].size() > kMaxListItems)
        return ctx.Fail("\"actions\" is a list of at most " + std::to_string(kMaxListItems) + " actions"), nullptr;
      for (auto& aj : j["actions"]) {
        auto a = ReadAction(aj, ctx);
        if (!a) return nullptr;
        n->actions.push_back(std::move(a));
      }
    }
    return n;
  });
  RegisterNodeType("Condition", [](const json& j, ParseContext& ctx) -> std::unique_ptr<Node> {
    auto n = std::make_unique<ConditionNode>();
    if (!j.contains("condition")) return ctx.Fail("\"condition\" is missing"), nullptr;
    if (!(n->condition = ReadCondition(j["condition"], ctx))) return nullptr;
    return n;
  });
  RegisterNodeType("Finish", [](const json& j, ParseContext& ctx) -> std::unique_ptr<Node> {
    auto n = std::make_unique<FinishNode>();
    if (!ReadBool(j, "success", n->success, ctx)) return nullptr;
    return n;
  });
  RegisterActionType("SetVariable", [](const json& j, ParseContext& ctx) -> std::unique_ptr<ActionTask> {
    auto t = std::make_unique<SetVariableTask>();
    if (!ReadText(j, "variable", t->variable, ctx, true)) return nullptr;
    if (!j.contains("value") || !(j["value"].is_boolean() || j["value"].is_number() || j["value"].is_string()))
      return ctx.Fail("\"value\" is true/false, a number or a text"), nullptr;
    t->value = j["value"];
    // Only noted here; the name is compared with the blackboard after the whole tree has been
    // read.
    ctx.UsesVariable(t->variable);
    return t;
  });
  RegisterConditionType("CheckInt", [](const json& j, ParseContext& ctx) -> std::unique_ptr<ConditionTask> {
    auto t = std::make_unique<CheckIntTask>();
    // The comparison used when "compare" is left out.
    std::string op = "==";
    if (!ReadText(j, "variable", t->variable, ctx, true) || !ReadText(j, "compare", op, ctx) ||
        !ReadWhole(j, "value", t->value, ctx, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()) ||
        !ReadText(j, "valueVariable", t->valueVariable, ctx))
      return nullptr;
    if (!CompareFromText(op, t->compare)) return ctx.Fail("\"compare\" is one of ==, !=, <, <=, >, >="), nullptr;
    ctx.UsesVariable(t->variable);
    // The second variable is optional, so it has to exist only when it is named.
    if (!t->valueVariable.empty()) ctx.UsesVariable(t->valueVariable);
    return t;
  });
  return true;
}();

}  // namespace

}  // namespace engine::dialogue
