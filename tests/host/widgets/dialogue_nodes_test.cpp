// The game's dialogue nodes localise their text keys before filling in variables, and a tree of them
// survives a copy with its statement records intact.
#include <gtest/gtest.h>

#include "engine/dialogue/tree_json.h"
#include "host/widgets/dialogue_nodes.h"

namespace Common::UI {
namespace {

// Installs the text lookup for one test and removes it again. The lookup and the dialogue events
// are static, so whatever stayed there would reach later tests.
struct Localized {
  Localized() {
    // "greet" and "opt_feed" hold a [who] of their own, so the variables can be filled in only
    // after the lookup. In the other order the player would see the bare brackets.
    DialogueLocalization::links().localize = [](const std::string& id) {
      if (id == "pet_name") return std::string("Mochi");
      if (id == "greet") return std::string("Hello [who]");
      if (id == "opt_feed") return std::string("Feed [who]");
      return std::string();
    };
    DialogueTree::ClearNotifications();
  }
  // Runs also when an ASSERT leaves the test early. The test's handlers refer to its local
  // variables, so they must not outlive it.
  ~Localized() {
    DialogueLocalization::links().localize = nullptr;
    DialogueTree::ClearNotifications();
  }
};

TEST(DialogueNodes, LocaliseKeysThenFillInVariablesAndCopyTheirRecords) {
  Localized localized;
  std::string error;
  auto tree = engine::dialogue::ParseDialogueTree(R"({"variables": {"who": "you"}, "nodes": [
    {"id": "d", "type": "DialogNodeFormatUse", "statementUse": {"nameID": "pet_name", "textID": "greet", "text": "fallback",
      "id": 1234567812, "position": 4, "skin": {"Body": {"variant": 1}}}, "next": ["c"]},
    {"id": "c", "type": "KX_MultipleChoiceNode", "availableTime": 2.5, "availableChoices": [
      {"statement": {"textID": "opt_feed", "text": "?"}}, {"statement": {"text": "Plain [who]"}}], "next": ["d", "d"]}]})",
                                                       error);
  ASSERT_TRUE(tree) << error;
  auto copy = tree->Clone();
  std::vector<std::shared_ptr<DialogStatement>> said;
  std::vector<std::string> options;
  float time = 0;
  DialogueTree::OnSubtitlesRequest.Add([&](engine::dialogue::SubtitlesRequestPtr r) {
    said.push_back(std::dynamic_pointer_cast<DialogStatement>(r->statement));
    // Continue moves the tree on to the choice node within the same call, so Start returns with
    // both requests already handled.
    r->Continue();
  });
  DialogueTree::OnMultipleChoiceRequest.Add([&](engine::dialogue::MultipleChoiceRequestPtr r) {
    // No option is picked here. Both choices lead back to "d", so an answer would have the
    // statement said again.
    for (auto& o : r->options) options.push_back(o->text);
    time = r->availableTime;
  });
  copy->Start(nullptr);
  ASSERT_EQ(said.size(), 1u);
  ASSERT_TRUE(said[0]);  // the copy kept the record's own type
  EXPECT_EQ(said[0]->name, "Mochi");
  EXPECT_EQ(said[0]->text, "Hello you");
  EXPECT_EQ(said[0]->statementType, StatementType::Dialog);
  EXPECT_EQ(said[0]->id, 1234567812);
  EXPECT_EQ(said[0]->position, Postion::TopDown);
  // The skin object is kept as compact JSON text, not as parsed fields.
  EXPECT_EQ(said[0]->skin, R"({"Body":{"variant":1}})");
  EXPECT_EQ(options, (std::vector<std::string>{"Feed you", "Plain you"}));
  EXPECT_FLOAT_EQ(time, 2.5f);
  // The original's statement is its own: the copy's run changed nothing in it.
  auto* original = dynamic_cast<DialogNodeBase*>(tree->node(0));
  EXPECT_EQ(original->statement->text, "fallback");
  EXPECT_NE(original->statement.get(), said[0].get());
}

}  // namespace
}  // namespace Common::UI
