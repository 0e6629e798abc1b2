#pragma once
// The first step of reading Lua-table text: comments and whitespace are removed from the whole text.
#include <string>
#include <string_view>

namespace Common::Utils {

// Removes, from left to right, every match of the pattern
//   --.*\[\[[\S\s]+\]\]|--.*\n|[\n\r\t\s]
// where "." is any character but a line feed (so a "\r" before the "\n" belongs to a line comment) and
// \s is every white-space character of Unicode: space, \t, \n, \v, \f, \r, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000 (the ideographic space of CJK data files),
// matched as their UTF-8 sequences. At each position the alternatives are tried in order:
//   1. "--", the rest of the line up to a "[[" on that line, then at least one character, then up to the
//      LAST "]]" of the whole text: a block comment that swallows everything up to that "]]";
//   2. "--", the rest of the line and its "\n": a line comment (one on the last line, with no "\n" after
//      it, stays);
//   3. one whitespace character, also inside quoted values.
// A hand-written scanner: linear time, no recursion, the same result as the regular expression.
std::string StripLuaTableText(std::string_view text);

}  // namespace Common::Utils
