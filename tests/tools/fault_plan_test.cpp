/*
 * Checks how a fault plan is read from JSON and handed out. One test parses a valid plan and takes
 * faults from it path by path, where the order of the Take() calls matters because a call can use
 * up a count. The other feeds in plans that must be refused and looks at the error text.
 */
#include "serve/fault_plan.h"

#include <gtest/gtest.h>

namespace hearth::serve {
namespace {

TEST(FaultPlanTest, ReadsEveryKindOfFault) {
  FaultPlan plan;
  std::string error;
  ASSERT_TRUE(plan.Parse(R"({
    "/a": {"status": 503},
    "/b": {"stall_seconds": 1.5},
    "/c": {"close_after_bytes": 0},
    "/d": {"extra_length": 100, "times": 2}
  })", error)) << error;
  EXPECT_EQ(plan.Take("/a")->status, 503);
  EXPECT_DOUBLE_EQ(plan.Take("/b")->stallSeconds, 1.5);
  // Zero is a real value here, unlike for extra_length and times, which the next test expects to
  // be refused at 0.
  EXPECT_EQ(plan.Take("/c")->closeAfterBytes, 0u);
  EXPECT_FALSE(plan.Take("/nothing").has_value());
  // A fault with times applies to that many requests, then the path is served normally.
  EXPECT_EQ(plan.Take("/d")->extraLength, 100u);
  EXPECT_TRUE(plan.Take("/d").has_value());
  EXPECT_FALSE(plan.Take("/d").has_value());
  EXPECT_TRUE(plan.Take("/a").has_value());  // without times: always
}

TEST(FaultPlanTest, RefusesWhatItCannotPlayAndSaysWhere) {
  struct Case {
    const char* json;
    const char* mentions;
  } cases[] = {
      {"[1]", "one JSON object"},
      {"{", "one JSON object"},
      {R"({"a": {"status": 500}})", "starts with /"},
      {R"({"/a": {}})", "at least one key"},
      {R"({"/a": 5})", "at least one key"},
      {R"({"/a": {"status": 99}})", "status"},
      {R"({"/a": {"status": "500"}})", "status"},
      {R"({"/a": {"stall_seconds": -1}})", "stall_seconds"},
      {R"({"/a": {"close_after_bytes": -3}})", "close_after_bytes"},
      {R"({"/a": {"extra_length": 0}})", "extra_length"},
      {R"({"/a": {"times": 0}})", "times"},
      {R"({"/a": {"stall": 3}})", "unknown key stall"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Plan and error are new for each case, so text left by one refusal cannot satisfy the next.
    FaultPlan plan;
    std::string error;
    EXPECT_FALSE(plan.Parse(c.json, error));
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace hearth::serve
