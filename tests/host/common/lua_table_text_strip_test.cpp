// The hand-written stripper against std::regex on small tricky inputs: same result, always.
#include "host/common/lua_table_text_strip.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

namespace {

using Common::Utils::StripLuaTableText;

// The pattern with "." read as "any character but a line feed" (so a "\r" belongs to a line comment).
const std::regex& LineFeedPattern() {
  static const std::regex re(R"(--[^\n]*\[\[[\S\s]+\]\]|--[^\n]*\n|[\n\r\t\s])", std::regex::ECMAScript);
  return re;
}
// The pattern exactly as written; ECMAScript's "." also stops at "\r", so it agrees on texts without "\r".
const std::regex& LiteralPattern() {
  static const std::regex re(R"(--.*\[\[[\S\s]+\]\]|--.*\n|[\n\r\t\s])", std::regex::ECMAScript);
  return re;
}

std::string ByRegex(const std::string& s, const std::regex& re) { return std::regex_replace(s, re, ""); }

std::string Show(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

TEST(LuaTableTextStrip, MatchesTheRegexOnTrickyInputs) {
  const std::string inputs[] = {
      "",
      "a",
      " a b ",
      "a--b",
      "a--b\nc",
      "--",
      "-",
      "---",
      "--\n",
      "--\n--\n",
      "--[[x]]y",
      "--[[]]y",
      "--[[ ]]y",
      "--[[]]]",
      "--[[]]]]",
      "--[[x]",
      "--[[x",
      "---[[x]]",
      "--[[x]] a ]] b",
      "x --[[ c\n d ]] e ]] f",
      "--\n[[x]]",
      "-- a [[\n b ]]",
      "--[[x\n]]",
      "--[[x]]--[[y]]",
      "--[[a]]\n--b",
      "-- [[ a ]] b\n c ]]",
      "]]--[[x",
      "]] --[[x]",
      "[[ --x ]]",
      "--a[[b]]c\nd",
      "-- [ [ x ] ]\ny",
      "a = 1 -- c\r\nb = 2",
      "--x\r\n",
      "--x\ry\n",
      "\t\v\f\r\n ",
      "'New Game'",
      "a-- b -- c",
      "a-- b -- c\n",
      "x = { a = 1, -- one\n  b = 'two', --[[ block\n  still ]] c = 3,\n}",
      "version = {\n  app_ver = '1.2.3',\n  res_ver = 10,\n  debug = false,\n}\n",
      "--[[[[x]]]]",
      "-- ]] [[ x\n]]",
      "- -[[x]]",
  };
  for (const std::string& s : inputs) {
    const std::string mine = StripLuaTableText(s);
    EXPECT_EQ(mine, ByRegex(s, LineFeedPattern())) << "input: " << Show(s);
    if (s.find('\r') == std::string::npos) {
      EXPECT_EQ(mine, ByRegex(s, LiteralPattern())) << "input: " << Show(s);
    }
  }
}

TEST(LuaTableTextStrip, MatchesTheRegexOnRandomSmallInputs) {
  const char alphabet[] = {'-', '-', '[', ']', '\n', '\r', ' ', '\t', 'a', '{', '\''};
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> len(0, 28);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
  for (int n = 0; n < 40000; ++n) {
    std::string s(static_cast<size_t>(len(rng)), ' ');
    for (char& c : s) c = alphabet[pick(rng)];
    const std::string mine = StripLuaTableText(s);
    ASSERT_EQ(mine, ByRegex(s, LineFeedPattern())) << "input: " << Show(s);
    if (s.find('\r') == std::string::npos) {
      ASSERT_EQ(mine, ByRegex(s, LiteralPattern())) << "input: " << Show(s);
    }
  }
}

TEST(LuaTableTextStrip, EveryUnicodeWhiteSpaceGoes) {
  // Each white-space character outside ASCII, as UTF-8, between two letters: the letters close up.
  const char* spaces[] = {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x85", "\xE2\x80\x8A",
                          "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  for (const char* sp : spaces) EXPECT_EQ(StripLuaTableText(std::string("a") + sp + "b"), "ab") << Show(sp);
  // Their neighbours, and the same lead bytes in other characters, stay; so do cut sequences.
  const char* kept[] = {"\xC2\xA1", "\xC2\x84", "\xE2\x80\x8B", "\xE2\x80\xA7", "\xE2\x80\xB0", "\xE2\x81\xA0",
                        "\xE3\x80\x81", "\xE1\x9A\x81", "\xE4\xB8\xAD", "\xC2", "\xE3\x80"};
  for (const char* k : kept) EXPECT_EQ(StripLuaTableText(std::string("a") + k + "b"), std::string("a") + k + "b") << Show(k);
  // A data line with ideographic spaces around its parts, and one inside a quoted value.
  EXPECT_EQ(StripLuaTableText("name\xE3\x80\x80=\xE3\x80\x80'\xE6\x96\xB0\xE3\x80\x80\xE6\x89\x8B',\xC2\xA0-- note\n"),
            "name='\xE6\x96\xB0\xE6\x89\x8B',");
}

TEST(LuaTableTextStrip, CarriageReturnBelongsToALineComment) {
  // "." is any character but a line feed: a comment in a CRLF file goes with its "\r\n".
  EXPECT_EQ(StripLuaTableText("a = 1, -- note\r\nb = 2,\r\n"), "a=1,b=2,");
}

TEST(LuaTableTextStrip, StaysLinearOnLongAndPathologicalInputs) {
  // Many "--" on one last line, many "[[" and no "]]", one huge block comment: all in linear time.
  std::string dashes(1 << 20, '-');
  EXPECT_EQ(StripLuaTableText(dashes), dashes);
  std::string opens;
  for (int i = 0; i < (1 << 18); ++i) opens += "--[[";
  EXPECT_EQ(StripLuaTableText(opens), opens);
  std::string block = "a--[[" + std::string(1 << 20, 'x') + "\n]]b";
  EXPECT_EQ(StripLuaTableText(block), "ab");
}

}  // namespace
