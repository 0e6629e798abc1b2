/*
 * Checks positional text formatting and the filtering of log messages. Formatting is compared as
 * finished strings, while log calls are observed through a listener that collects type and text.
 * The filter and the standard error switch are static settings shared with other tests, so the log
 * test puts them back before its assertions.
 */
#include "engine/core/format.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

TEST(Format, PlaceholdersBracesAndKinds) {
  struct Case { std::string got, want; };
  // Doubled braces give one brace: in "{0}}}," the placeholder ends at the first closing brace and
  // the next two become one. Placeholders without a matching argument, or without a number, stay
  // as written.
  const Case cases[] = {
      {engine::Format("{0} ReadAllText-->[{1}][{2}]", "a.txt", 3, std::string("x=1")), "a.txt ReadAllText-->[3][x=1]"},
      {engine::Format("{1}{0}{1}", 'a', "b"), "bab"},
      {engine::Format("{0} = {{", "Cfg"), "Cfg = {"},
      {engine::Format("{0}}},", "    "), "    },"},
      {engine::Format("keep {5} and {x}", 1), "keep {5} and {x}"},
      {engine::Format("{0} {1}", true, 1.5), "True 1.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Log, FilterDropsInfoAndWarningsButKeepsErrors) {
  std::vector<std::pair<engine::LogType, std::string>> seen;
  int id = engine::Log::AddListener([&](engine::LogType t, std::string_view s) { seen.emplace_back(t, std::string(s)); });
  engine::Log::SetStandardError(false);
  engine::Log::SetFilter(engine::LogType::Error);
  engine::Log::Info("info");
  engine::Log::Warning("warn");
  engine::Log::Error("err");
  engine::Log::Assert(false, "assert");
  engine::Log::Exception("exc");
  engine::Log::SetFilter(engine::LogType::Log);
  engine::Log::Info("info2");
  engine::Log::RemoveListener(id);
  engine::Log::Info("after removal");
  engine::Log::SetStandardError(true);
  // Seven messages are sent: the filter drops "info" and "warn", and "after removal" finds no
  // listener, which leaves four.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].second, "err");
  EXPECT_EQ(seen[1].second, "assert");
  EXPECT_EQ(seen[2].second, "exc");
  EXPECT_EQ(seen[3].second, "info2");
}

}  // namespace
