// The analytics receiver of `hearth serve` in process: how deep a batch may nest, and a file left with a
// partial last line.
#include "serve/analytics_receiver.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "support/test_support.h"

namespace hearth::serve {
namespace {

using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// A batch of one event whose "p" holds `arrays` nested arrays: the batch nests 3 + `arrays` deep.
std::string BatchNested(const std::string& id, int arrays) {
  return R"({"appId":"a","events":[{"id":")" + id + R"(","p":)" + std::string(arrays, '[') +
         std::string(arrays, ']') + "}]}";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AnalyticsReceiver, BatchesNestedTooDeepAreRefusedAndTheReceiverGoesOn) {
  TempDir dir;
  const auto file = (dir.path() / "events.jsonl").string();
  AnalyticsReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(file, error)) << error;

  const int most = AnalyticsReceiver::kMostDepth;
  for (int arrays : {most - 2, 60000}) {  // one level too deep, and the hostile form
    SCOPED_TRACE(arrays);
    auto answer = receiver.Receive(BatchNested("deep", arrays));
    EXPECT_EQ(answer.status, 400);
    EXPECT_NE(answer.body.find("nested deeper than 64 levels"), std::string::npos) << answer.body;
    // An unclosed one is refused for its depth too, before the parser reaches its end.
    auto unclosed = receiver.Receive(R"({"events":[)" + std::string(static_cast<size_t>(arrays) + 1, '['));
    EXPECT_EQ(unclosed.status, 400);
    EXPECT_NE(unclosed.body.find("nested deeper"), std::string::npos) << unclosed.body;
  }
  EXPECT_EQ(ReadFile(file), "") << "a refused batch writes nothing";

  // At the limit it is taken, written whole.
  auto answer = receiver.Receive(BatchNested("deepest", most - 3));
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto lines = Lines(ReadFile(file));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["id"], "deepest");
  EXPECT_EQ(nlohmann::json::parse(lines[0]).dump(), nlohmann::json::parse(BatchNested("deepest", most - 3))["events"][0].dump());
}

TEST(AnalyticsReceiver, AFileEndingInAPartialLineGetsTheNextEventOnALineOfItsOwn) {
  TempDir dir;
  const auto path = dir.path() / "events.jsonl";
  // A write cut short: the second line never ended, so "b" was not received.
  WriteFile(path, "{\"id\":\"a\",\"event\":\"one\"}\n{\"id\":\"b\",\"ev");
  AnalyticsReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.Open(path.string(), error)) << error;
  auto answer = receiver.Receive(R"({"events":[{"id":"a"},{"id":"b","event":"two"},{"id":"c","event":"three"}]})");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(nlohmann::json::parse(answer.body)["received"], 2);
  // Another batch on the now whole file starts no empty line.
  ASSERT_EQ(receiver.Receive(R"({"events":[{"id":"d"}]})").status, 200);

  auto lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), 5u) << ReadFile(path);
  EXPECT_EQ(lines[1], "{\"id\":\"b\",\"ev");
  std::vector<std::string> ids;
  for (size_t i : {0u, 2u, 3u, 4u}) ids.push_back(nlohmann::json::parse(lines[i])["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d"}));

  // A receiver opened on it again knows every whole line's id.
  AnalyticsReceiver again;
  ASSERT_TRUE(again.Open(path.string(), error)) << error;
  EXPECT_EQ(nlohmann::json::parse(again.Receive(R"({"events":[{"id":"a"},{"id":"d"}]})").body)["received"], 0);
}

}  // namespace
}  // namespace hearth::serve
