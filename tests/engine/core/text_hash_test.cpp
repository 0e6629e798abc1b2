#include "engine/core/text_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(TextHash, EqualPiecesHashAlikeAndPieceBoundariesCount) {
  EXPECT_EQ(TextHash::Of("Assets/Res/Text/a.txt"), TextHash::Of(std::string("Assets/Res/Text/a.txt")));
  EXPECT_EQ(TextHash().Add("ab").Add("c").Finish(), TextHash().Add("ab").Add("c").Finish());
  EXPECT_NE(TextHash().Add("ab").Add("c").Finish(), TextHash().Add("a").Add("bc").Finish());
  EXPECT_NE(TextHash().Add("abc").Finish(), TextHash().Add("abc").Add("").Finish());
  // A trailing NUL is not the same as nothing.
  EXPECT_NE(TextHash::Of("abcdefghi"), TextHash::Of(std::string_view("abcdefghi\0", 10)));
  EXPECT_NE(TextHash::Of(""), TextHash::Of(std::string_view("\0", 1)));
}

// Keys that differ in one late character, as the keys of one folder do: all distinct, and spread over
// the low bits a power-of-two table uses.
TEST(TextHash, KeysOfOneFolderSpreadOverTheLowBits) {
  constexpr int kKeys = 20000;
  constexpr size_t kBuckets = 4096;
  std::set<uint64_t> seen;
  std::vector<int> buckets(kBuckets, 0);
  for (int i = 0; i < kKeys; ++i) {
    const uint64_t h = TextHash::Of("Assets/Res/Text/Many/t" + std::to_string(i) + ".txt");
    seen.insert(h);
    ++buckets[h % kBuckets];
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kKeys));
  int fullest = 0;
  for (int n : buckets) fullest = std::max(fullest, n);
  // About 4.9 a bucket on average; a poor mix of the last characters piles keys into a few buckets.
  EXPECT_LE(fullest, 20);
}

}  // namespace
}  // namespace engine
