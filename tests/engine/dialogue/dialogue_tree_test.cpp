// The dialogue framework: blackboard quoting, running trees through statements, choices, actions and
// conditions, the guards on continuations, pause, copies, and the reader's and validation's errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dialogue/nodes.h"
#include "engine/dialogue/tree_json.h"
#include "support/log_capture.h"

namespace engine::dialogue {
namespace {

// Records what the tree asks, and answers as told.
struct Handlers {
  std::vector<std::string> said;
  std::vector<std::vector<std::string>> offered;
  // Kept so that a test can answer a request later, or after its run has ended.
  SubtitlesRequestPtr lastSubtitle;
  MultipleChoiceRequestPtr lastChoice;
  // When true, the handler answers from inside the notification, so a tree of statements can run
  // to its end before Start returns.
  bool continueAtOnce = true;
  int pick = -1;  // the index to select at once, or -1 to wait
  Handlers() {
    // The notification lists are static, so listeners left by anyone else would also hear this
    // test's trees.
    DialogueTree::ClearNotifications();
    DialogueTree::OnSubtitlesRequest.Add([this](SubtitlesRequestPtr r) {
      said.push_back((r->actor ? r->actor->name : "?") + ": " + r->statement->text);
      // Stored before Continue, so that a request brought on by that call is not overwritten by
      // this older one.
      lastSubtitle = r;
      if (continueAtOnce) r->Continue();
    });
    DialogueTree::OnMultipleChoiceRequest.Add([this](MultipleChoiceRequestPtr r) {
      std::vector<std::string> texts;
      for (auto& o : r->options) texts.push_back(o->text);
      offered.push_back(texts);
      lastChoice = r;
      // With pick at -1 the tree stays on the choice node until the test calls SelectOption
      // itself.
      if (pick >= 0) r->SelectOption(pick);
    });
  }
  // The listeners hold this object's address and must not outlive it.
  ~Handlers() { DialogueTree::ClearNotifications(); }
};

// Returns null after a failed parse, with the reader's message in the test output. EXPECT is used
// since ASSERT needs a function that returns void.
TreePtr Parse(const std::string& text) {
  std::string error;
  auto tree = ParseDialogueTree(text, error);
  EXPECT_TRUE(tree) << error;
  return tree;
}

// The mood decides the way through. At 2 only "Feed" has no failing condition, and choosing it
// sets mood to 5; at 5 "Play" passes its >= 3 check as well, while "Sleep" would need a mood below
// 1. "next" matches the choices by position.
const char* kPetTree = R"({
  "name": "pet",
  "actors": ["Pet"],
  "variables": {"mood": 2, "petName": "Mochi"},
  "start": "hello",
  "nodes": [
    {"id": "hello", "type": "Statement", "actor": "Pet", "statement": {"text": "I am [petName]."}, "next": ["ask"]},
    {"id": "ask", "type": "MultipleChoice", "actor": "Pet", "choices": [
      {"statement": {"text": "Play"}, "condition": {"type": "CheckInt", "variable": "mood", "compare": ">=", "value": 3}},
      {"statement": {"text": "Feed [petName]"}},
      {"statement": {"text": "Sleep"}, "condition": {"type": "CheckInt", "variable": "mood", "compare": "<", "value": 1}}
    ], "next": ["play", "feed", "sleep"]},
    {"id": "play", "type": "Statement", "actor": "Pet", "statement": {"text": "Yay!"}},
    {"id": "feed", "type": "Action", "actions": [{"type": "SetVariable", "variable": "mood", "value": 5}], "next": ["thanks"]},
    {"id": "thanks", "type": "Statement", "statement": {"text": "Thanks, mood [mood]"}},
    {"id": "sleep", "type": "Finish", "success": false}
  ]})";

TEST(DialogueBlackboard, QuotesVariablesOnceAndLeavesOtherBrackets) {
  Blackboard b;
  b.SetVariable("name", "Mochi");
  b.SetVariable("n", 3);
  b.SetVariable("f", 2.5);
  b.SetVariable("whole", 4.0);
  b.SetVariable("yes", true);
  b.SetVariable("loop", "[name]");
  // Each pair is a text and its expansion. The innermost brackets are the ones matched, unknown
  // names keep theirs, and the double 4.0 is written as 4.
  const std::pair<const char*, const char*> cases[] = {
      {"[name] has [n] coins", "Mochi has 3 coins"},
      {"[missing] stays", "[missing] stays"},
      {"[a [name]]", "[a Mochi]"},
      {"[f] [whole] [yes]", "2.5 4 true"},
      {"[loop]", "[name]"},  // a value is not expanded again
      {"unclosed [name", "unclosed [name"},
      {"", ""},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(b.ReplaceVariables(in), out) << in;
  EXPECT_EQ(QuotedNames("[a] x [b] [a"), (std::vector<std::string>{"a", "b"}));
}

TEST(DialogueTree, RunsStatementsChoicesAndActionsWithConditionsFilteringOptions) {
  Handlers h;
  // The pick is an index into the authored choices, not into those offered: "Feed" is the only
  // option shown and still has index 1.
  h.pick = 1;  // "Feed"
  auto tree = Parse(kPetTree);
  ASSERT_TRUE(tree);
  // Stays -1 until the callback runs, then holds 0 for failure or 1 for success.
  int finished = -1;
  tree->Start(std::make_shared<DialogueActor>("Player"), [&](bool ok) { finished = ok; });
  // "thanks" names no actor, so the instigator passed to Start speaks it; its [mood] shows the 5
  // written by the action just before.
  EXPECT_EQ(h.said, (std::vector<std::string>{"Pet: I am Mochi.", "Player: Thanks, mood 5"}));
  ASSERT_EQ(h.offered.size(), 1u);
  EXPECT_EQ(h.offered[0], (std::vector<std::string>{"Feed Mochi"}));  // play needs mood 3, sleep mood 0
  EXPECT_EQ(h.lastChoice->indices, (std::vector<int>{1}));
  EXPECT_TRUE(h.lastChoice->showLastStatement);  // the choice follows a statement
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(tree->isRunning());
  // The node keeps its authored "[petName]" for the next run, and sends its own statement.
  auto* hello = dynamic_cast<StatementNode*>(tree->node(0));
  EXPECT_EQ(hello->authoredText, "I am [petName].");
  // Variables keep their values between runs, so mood is still 5 and only the name changes.
  tree->blackboard.SetVariable("petName", "Tofu");

  // With the mood raised, "Play" is offered too and leads through its own connection.
  h.said.clear();
  h.offered.clear();
  h.pick = 0;
  tree->Start(nullptr, [&](bool ok) { finished = ok; });
  EXPECT_EQ(h.offered.back(), (std::vector<std::string>{"Play", "Feed Tofu"}));
  EXPECT_EQ(h.said.front(), "Pet: I am Tofu.");
  EXPECT_EQ(h.said.back(), "Pet: Yay!");
}

TEST(DialogueTree, ChoiceEdgeCasesStopFailOrTakeTheChosenConnection) {
  hearth::test::LogCapture log;
  {  // Every condition failing stops the tree unsuccessfully.
    Handlers h;
    // With mood at 2, "a" fails because 2 > 2 is false, and "b" because its check of 2 against 2
    // holds and is inverted.
    auto tree = Parse(R"({"variables": {"mood": 2}, "nodes": [
      {"id": "c", "type": "MultipleChoice", "choices": [
        {"statement": {"text": "a"}, "condition": {"type": "CheckInt", "variable": "mood", "compare": ">", "value": 2}},
        {"statement": {"text": "b"}, "condition": {"type": "CheckInt", "variable": "mood", "value": 2, "invert": true}}],
       "next": ["a", "a"]},
      {"id": "a", "type": "Statement", "statement": {"text": "A"}}]})");
    int finished = -1;
    tree->Start(nullptr, [&](bool ok) { finished = ok; });
    EXPECT_TRUE(h.offered.empty());
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(tree->isRunning());
  }
  {  // Option 2 leaves through the third connection at once.
    Handlers h;
    h.pick = 2;
    auto tree = Parse(R"({"nodes": [
      {"id": "c", "type": "MultipleChoice", "choices": [{"statement": {"text": "a"}}, {"statement": {"text": "b"}},
        {"statement": {"text": "c"}}], "next": ["a", "b", "third"]},
      {"id": "a", "type": "Statement", "statement": {"text": "A"}},
      {"id": "b", "type": "Statement", "statement": {"text": "B"}},
      {"id": "third", "type": "Statement", "statement": {"text": "C"}}]})");
    tree->Start(nullptr);
    // Without an actor on the node or an instigator given to Start, the speaker's name is
    // "INSTIGATOR".
    EXPECT_EQ(h.said, (std::vector<std::string>{"INSTIGATOR: C"}));
  }
  {  // Fewer connections than options: selecting the unconnected one fails the node, no read past the end.
    Handlers h;
    auto tree = Parse(R"({"nodes": [
      {"id": "c", "type": "MultipleChoice", "choices": [{"statement": {"text": "a"}}, {"statement": {"text": "b"}}],
       "next": ["a"]},
      {"id": "a", "type": "Statement", "statement": {"text": "A"}}]})");
    EXPECT_EQ(ValidateDialogueTree(*tree), (std::vector<std::string>{"node \"c\": 1 connections for 2 choices"}));
    int finished = -1;
    tree->Start(nullptr, [&](bool ok) { finished = ok; });
    ASSERT_TRUE(h.lastChoice);
    // Index 1 is a real option but the node has a single connection, index 0, so the node fails
    // and the tree stops with it.
    h.lastChoice->SelectOption(1);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(tree->node(0)->status, Status::Failure);
    EXPECT_NE(tree->lastError().find("option 1 has no outgoing connection"), std::string::npos);
  }
  {  // No connection at all: the framework's node error, the tree stops.
    Handlers h;
    auto tree = Parse(R"({"nodes": [{"id": "c", "type": "MultipleChoice", "choices": [{"statement": {"text": "a"}}]}]})");
    int finished = -1;
    tree->Start(nullptr, [&](bool ok) { finished = ok; });
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(tree->lastError(), MultipleChoiceNode::kNoConnections);
  }
}

TEST(DialogueTree, ContinuationsCountOnceOnlyInTheirRunAndWaitOutAPause) {
  Handlers h;
  h.continueAtOnce = false;
  auto tree = Parse(R"({"nodes": [
    {"id": "1", "type": "Statement", "statement": {"text": "one"}, "next": ["2"]},
    {"id": "2", "type": "Statement", "statement": {"text": "two"}, "next": ["3"]},
    {"id": "3", "type": "Statement", "statement": {"text": "three"}}]})");
  int started = 0, paused = 0, finishedCount = 0;
  DialogueTree::OnDialogueStarted.Add([&](TreePtr) { ++started; });
  DialogueTree::OnDialoguePaused.Add([&](TreePtr) { ++paused; });
  DialogueTree::OnDialogueFinished.Add([&](TreePtr) { ++finishedCount; });
  tree->Start(nullptr);
  // Held in a variable because lastSubtitle moves on to statement "2" with the first Continue, and
  // the repeat must go to the old request.
  auto first = h.lastSubtitle;
  first->Continue();
  first->Continue();  // a second call is ignored
  EXPECT_EQ(h.said.size(), 2u);
  EXPECT_EQ(tree->currentNode()->id, "2");

  tree->Pause();
  h.lastSubtitle->Continue();  // waits for Resume
  EXPECT_EQ(h.said.size(), 2u);
  // The held continuation is delivered here, which brings out "three" as the third statement.
  tree->Resume();
  EXPECT_EQ(h.said.size(), 3u);
  auto stale = h.lastSubtitle;
  tree->Stop(false);
  // The new run waits on "1" when the request of the old run is continued; it must not be pushed
  // to "2".
  tree->Start(nullptr);
  stale->Continue();  // from the last run: nothing
  EXPECT_EQ(tree->currentNode()->id, "1");
  EXPECT_EQ(started, 2);
  EXPECT_EQ(paused, 1);
  // Only Stop ended a run; the second one is still waiting on its first statement.
  EXPECT_EQ(finishedCount, 1);
}

TEST(DialogueTree, CopiesRunApartAndLongChainsTakeNoStack) {
  Handlers h;
  std::string nodes;
  const int kCount = 20000;
  // Builds a single chain: a comma goes before each node but the first, and "next" goes on each
  // but the last, so n19999 ends the run.
  for (int i = 0; i < kCount; ++i) {
    nodes += std::string(i ? "," : "") + R"({"id": "n)" + std::to_string(i) + R"(", "type": "Statement", "statement": {"text": "[x]"})" +
             (i + 1 < kCount ? R"(, "next": ["n)" + std::to_string(i + 1) + "\"]" : "") + "}";
  }
  auto tree = Parse(R"({"variables": {"x": 1}, "nodes": [)" + nodes + "]}");
  ASSERT_TRUE(tree);
  auto copy = tree->Clone();
  copy->blackboard.SetVariable("x", 2);
  int finished = -1;
  // The handler continues from inside each notification, so a tree that entered the next node from
  // within Continue would nest 20,000 deep.
  copy->Start(nullptr, [&](bool ok) { finished = ok; });
  EXPECT_EQ(finished, 1);
  ASSERT_EQ(h.said.size(), static_cast<size_t>(kCount));
  // The copy quoted its own 2, while the original still holds 1 and was not started.
  EXPECT_EQ(h.said.back(), "INSTIGATOR: 2");
  EXPECT_EQ(tree->blackboard.GetVariable("x")->value(), 1);
  EXPECT_FALSE(tree->isRunning());
}

TEST(DialogueTree, ACycleThatNeverWaitsIsReportedAndBoundedWhenRun) {
  hearth::test::LogCapture log;
  Handlers h;
  // "a" sets v to 1 and "b" lets exactly that through, so a -> b -> a would run for ever; "s" lies
  // outside the cycle and cannot slow it.
  auto tree = Parse(R"({"variables": {"v": 0}, "nodes": [
    {"id": "s", "type": "Statement", "statement": {"text": "go"}, "next": ["a"]},
    {"id": "a", "type": "Action", "actions": [{"type": "SetVariable", "variable": "v", "value": 1}], "next": ["b"]},
    {"id": "b", "type": "Condition", "condition": {"type": "CheckInt", "variable": "v", "value": 1}, "next": ["a"]}]})");
  ASSERT_TRUE(tree);
  EXPECT_EQ(ValidateDialogueTree(*tree),
            (std::vector<std::string>{"nodes \"a\" -> \"b\" -> \"a\" form a cycle that never waits for the player"}));
  int finished = -1;
  // Start returns because the run is cut off and reported as failed.
  tree->Start(nullptr, [&](bool ok) { finished = ok; });
  EXPECT_EQ(finished, 0);
  EXPECT_NE(tree->lastError().find("without waiting"), std::string::npos);
  // A cycle through a statement waits for the player each time round: sound.
  auto looping = Parse(R"({"nodes": [{"id": "s", "type": "Statement", "statement": {"text": "again"}, "next": ["s"]}]})");
  EXPECT_TRUE(ValidateDialogueTree(*looping).empty());
}

TEST(DialogueTreeJson, RefusesBadTreesNamingWhatIsWrong) {
  // Each pair is a tree and the message expected for it. Messages about a node name it by its id,
  // or by its position when it has none, as in "node 0".
  const std::pair<const char*, const char*> cases[] = {
      {"{", "not JSON"},
      {"[]", "a dialogue tree is a JSON object"},
      {R"({"nodes": []})", "\"nodes\" is a list of 1 to 100000 nodes"},
      {R"({"nodes": [{"id": "a", "type": "Statement", "statement": {}, "next": ["zz"]}]})",
       "node \"a\": \"next\" names node \"zz\", which is not in the tree"},
      {R"({"start": "q", "nodes": [{"id": "a", "type": "Finish"}]})", "\"start\" names node \"q\", which is not in the tree"},
      {R"({"nodes": [{"id": "a", "type": "Finish"}, {"id": "a", "type": "Finish"}]})", "node \"a\": two nodes have this id"},
      {R"({"nodes": [{"id": "a", "type": "Dance"}]})", "node \"a\": unknown node type \"Dance\""},
      {R"({"nodes": [{"id": "a", "type": "Condition", "condition": {"type": "CheckInt", "variable": "gold"}}]})",
       "node \"a\": variable \"gold\" is not in the tree's \"variables\""},
      {R"({"nodes": [{"id": "a", "type": "Statement", "statement": {}, "next": ["a", "a"]}]})",
       "node \"a\": it takes at most 1 connections, \"next\" names 2"},
      {R"({"nodes": [{"id": "a", "type": "MultipleChoice", "availableTime": 11, "choices": [{"statement": {}}]}]})",
       "node \"a\": \"availableTime\" is a number from 0.000000 to 10.000000"},
      {R"({"variables": {"x": [1]}, "nodes": [{"id": "a", "type": "Finish"}]})",
       "variable \"x\": a value is true/false, a number or a text"},
      {R"({"nodes": [{"type": "Finish"}]})", "node 0: \"id\" is missing"},
  };
  for (auto& [text, want] : cases) {
    std::string error;
    EXPECT_FALSE(ParseDialogueTree(text, error)) << text;
    // Only the opening words are compared for this case; the others must match in full.
    if (std::string(want) == "not JSON") {
      EXPECT_TRUE(error.starts_with("not JSON")) << error;
    } else {
      EXPECT_EQ(error, want) << text;
    }
  }
  // A text quoting an undeclared variable reads, and the validation names it.
  auto tree = Parse(R"({"nodes": [{"id": "a", "type": "Statement", "statement": {"text": "hi [who]"}}]})");
  // A quoted name that is missing is a validation finding, while a condition on a missing
  // variable, as with "gold" above, is refused by the reader.
  EXPECT_EQ(ValidateDialogueTree(*tree),
            (std::vector<std::string>{"node \"a\": the text quotes [who], which is not in the tree's \"variables\""}));
}

}  // namespace
}  // namespace engine::dialogue
