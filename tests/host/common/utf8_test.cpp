/*
 * Checks UTF-8 validation, decoding with replacement characters and code point counting against
 * literal byte strings.
 */
#include "host/common/utf8.h"

#include <gtest/gtest.h>

namespace {

namespace Utf8 = Common::Utils::Utf8;
const std::string kFFFD = "\xEF\xBF\xBD";

TEST(Utf8, ValidTextStaysAsItIs) {
  for (const char* s : {"", "plain", "héllo", "中文", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"}) {
    EXPECT_TRUE(Utf8::IsValid(s)) << s;
    EXPECT_EQ(Utf8::Decode(s), s);
  }
}

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters) {
  // The literal is split because the hex escape would otherwise take the b as another digit.
  EXPECT_EQ(Utf8::Decode("a\xff" "b"), "a" + kFFFD + "b");
  EXPECT_EQ(Utf8::Decode("\xC0\xAF"), kFFFD + kFFFD);               // overlong
  EXPECT_EQ(Utf8::Decode("\xED\xA0\x80"), kFFFD + kFFFD + kFFFD);   // surrogate
  EXPECT_EQ(Utf8::Decode("\xE4\xB8"), kFFFD);                       // truncated: one maximal subpart
  EXPECT_EQ(Utf8::Decode("\xF4\x90\x80\x80"), kFFFD + kFFFD + kFFFD + kFFFD);  // above U+10FFFF
  // Counts a, one replacement for the cut pair, b and 中.
  EXPECT_EQ(Utf8::CodePointCount("a\xE4\xB8" "b中"), 4u);
}

}  // namespace
