/*
 * Runs two parsers over literal inputs. ParseRangeHeader resolves a request's range against a
 * resource size and yields Partial with inclusive bounds, Whole for input it does not accept, or
 * Unsatisfiable; ParseContentRange reads the reply's header into an optional holding an optional
 * range and an optional total. Nothing is shared between the two tests.
 */
#include "engine/net/byte_range.h"

#include <gtest/gtest.h>

namespace engine::net {
namespace {

TEST(ByteRangeTest, RangeHeaderAgainstAResourceSize) {
  using K = RangeRequest::Kind;
  // Rows that are not Partial leave the bounds at 0, and the loop skips comparing them. A suffix
  // counts from the end: "-10" of 100 bytes is 90-99, and "-500" is clamped to 0-99.
  struct Case {
    const char* header;
    uint64_t size;
    K kind;
    uint64_t first = 0, last = 0;
  } cases[] = {
      {"bytes=0-9", 100, K::Partial, 0, 9},
      {"bytes=90-", 100, K::Partial, 90, 99},
      {"bytes=90-1000", 100, K::Partial, 90, 99},
      {"bytes=-10", 100, K::Partial, 90, 99},
      {"bytes=-500", 100, K::Partial, 0, 99},
      {"Bytes=1-1 ", 100, K::Partial, 1, 1},
      {"bytes = 1-1", 100, K::Whole},
      {"bytes=100-", 100, K::Unsatisfiable},
      {"bytes=-0", 100, K::Unsatisfiable},
      {"bytes=0-", 0, K::Unsatisfiable},
      {"bytes=9-3", 100, K::Whole},
      {"bytes=1-2,5-6", 100, K::Whole},
      {"items=0-1", 100, K::Whole},
      {"bytes=a-b", 100, K::Whole},
      {"bytes=-", 100, K::Whole},
      {"bytes=+1-2", 100, K::Whole},
      {"bytes=99999999999999999999-", 100, K::Whole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    auto r = ParseRangeHeader(c.header, c.size);
    EXPECT_EQ(r.kind, c.kind);
    if (c.kind == K::Partial) {
      EXPECT_EQ(r.range.first, c.first);
      EXPECT_EQ(r.range.last, c.last);
    }
  }
}

TEST(ByteRangeTest, ContentRangeReply) {
  auto full = ParseContentRange("bytes 300-1023/1024");
  ASSERT_TRUE(full && full->range && full->total);
  EXPECT_EQ(full->range->first, 300u);
  // Both ends count: 1023 - 300 + 1 = 724.
  EXPECT_EQ(full->range->length(), 724u);
  EXPECT_EQ(*full->total, 1024u);

  auto unknownTotal = ParseContentRange("bytes 0-9/*");
  ASSERT_TRUE(unknownTotal && unknownTotal->range);
  EXPECT_FALSE(unknownTotal->total);

  auto unsatisfied = ParseContentRange("bytes */77");
  ASSERT_TRUE(unsatisfied);
  EXPECT_FALSE(unsatisfied->range);
  EXPECT_EQ(unsatisfied->total.value_or(0), 77u);

  // "0-10/10" fails because the last index of 10 bytes is 9.
  for (const char* bad : {"", "bytes", "bytes */*", "bytes 5-4/10", "bytes 0-10/10", "bits 0-1/2", "bytes 0-1",
                          "bytes -1-2/3", "bytes 0-1/x"}) {
    EXPECT_FALSE(ParseContentRange(bad)) << bad;
  }
}

}  // namespace
}  // namespace engine::net
