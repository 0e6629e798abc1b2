// The nesting scan that keeps deep JSON from being parsed: brackets count, brackets in strings do not.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/json_depth.h"

TEST(JsonDepth, CountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string text;
    int limit;
    bool deeper;
  } cases[] = {
      {"", 0, false},
      {"1", 0, false},
      {"[]", 0, true},
      {"[]", 1, false},
      {"[[]]", 1, true},
      {R"({"a":[{"b":[]}]})", 4, false},
      {R"({"a":[{"b":[]}]})", 3, true},
      {"[[],[],[]]", 2, false},  // siblings do not add up
      {R"(["[[[[", "{{{{"])", 1, false},
      {R"(["\"[[[["])", 1, false},  // an escaped quote does not end the string
      {R"(["\\", [[]]])", 2, true},  // an escaped backslash does
      {std::string(100000, '[') + std::string(100000, ']'), 99999, true},
      {std::string(100000, '[') + std::string(100000, ']'), 100000, false},
      {"]]]][", 0, true},  // stray closers never go below zero
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::JsonNestsDeeperThan(c.text, c.limit), c.deeper) << c.text.substr(0, 40) << " limit " << c.limit;
  EXPECT_EQ(engine::JsonTooDeepMessage(200), "JSON nested deeper than 200 levels");
}
