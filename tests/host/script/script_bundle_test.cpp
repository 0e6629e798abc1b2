// The script bundle's file map: the JSON object of texts, its escapes, order and refusals; packing and
// unpacking; a script folder read as a bundle.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/script/script_bundle.h"
#include "host/script/script_folder.h"
#include "support/test_support.h"

namespace {

using Common::Utils::ParseScriptBundle;
using Common::Utils::ScriptBundleError;
using Common::Utils::ScriptFiles;

// A repeated key keeps its first position but takes its last text, so three members give two
// entries with "b" in front.
TEST(ScriptBundle, ReadsTextsInOrderWithEscapes) {
  auto files = ParseScriptBundle(
      " {\"b\": \"x\\\"y\\\\z\\/\\n\\t\\r\\b\\f\", \"a\":\"\\u00e9\\ud83d\\ude00 caf\xc3\xa9\", \"b\": \"again\"} ");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], (std::pair<std::string, std::string>{"b", "again"}));  // first place, last text
  EXPECT_EQ(files[1], (std::pair<std::string, std::string>{"a", "\xc3\xa9\xf0\x9f\x98\x80 caf\xc3\xa9"}));
  EXPECT_TRUE(ParseScriptBundle("{}").empty());
  // What the JSON library writes reads back the same, whatever the text holds.
  std::string tricky;
  // Covers quote, backslash and the control characters but stops at 127: a lone byte from 128 up
  // is not UTF-8, and dump() would throw on it.
  for (int c = 1; c < 128; ++c) tricky += static_cast<char>(c);
  nlohmann::ordered_json j;
  j["k\x01"] = tricky;
  j["z"] = "";
  auto back = ParseScriptBundle(j.dump());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].first, "k\x01");
  EXPECT_EQ(back[0].second, tricky);
  EXPECT_EQ(back[1].second, "");
}

TEST(ScriptBundle, RefusesWhatIsNotAnObjectOfTexts) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each row pairs an input with a fragment its message must contain. A doubled backslash reaches
  // the parser as an escape, while \x01 and \xff arrive as raw bytes.
  const Case cases[] = {
      {"", "the top level is missing"},
      {"[\"a\"]", "the top level is an array"},
      {"\"a\"", "the top level is a text"},
      {"{\"a\": 1}", "the value of \"a\" is a number"},
      {"{\"a\": null}", "the value of \"a\" is null"},
      {"{\"a\": {\"b\": \"c\"}}", "the value of \"a\" is an object"},
      {"{\"a\": \"b\"", "',' or '}' is missing"},
      {"{\"a\": \"b}", "a text is not closed"},
      {"{\"a\" \"b\"}", "':' is missing"},
      {"{\"a\": \"b\",}", "a member name is missing"},
      {"{\"a\": \"b\"} x", "something follows the object"},
      {"{\"a\": \"\x01\"}", "raw control character"},
      {"{\"a\": \"\\q\"}", "unknown escape"},
      {"{\"a\": \"\\u12\"}", "bad digit"},
      {"{\"a\": \"\\ud800\"}", "surrogate pair is incomplete"},
      {"{\"a\": \"\\udc00\"}", "lone surrogate"},
      {"{\"a\": \"\xff\"}", "not UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      ParseScriptBundle(c.text);
      // Reached only if nothing was thrown. The failure is not fatal, so the remaining rows still
      // run.
      ADD_FAILURE() << c.text << ": no error";
    } catch (const ScriptBundleError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

TEST(ScriptBundle, PacksAndUnpacks) {
  // 70000 is above 65535, so a length cut to 16 bits would show. The A/B path sorts before Main
  // yet stands second, so the comparison below also proves that the given order is kept.
  ScriptFiles files = {{"Assets/Scripts/Main.txt", "print('hi')\n"}, {"Assets/Scripts/A/B.txt", std::string(70000, 'x')}};
  auto packed = Common::Utils::PackScriptBundle(files);
  auto unpacked = Common::Utils::UnpackScriptBundle(packed);
  EXPECT_EQ(ParseScriptBundle({reinterpret_cast<const char*>(unpacked.data()), unpacked.size()}), files);
  // Half the packed bytes must raise an error, not yield a shortened bundle.
  packed.resize(packed.size() / 2);
  EXPECT_THROW(Common::Utils::UnpackScriptBundle(packed), ScriptBundleError);
}

TEST(ScriptFolder, KeysAsPackingGivesThem) {
  hearth::test::TempDir dir;
  hearth::test::WriteFile(dir.path() / "Main.lua", "main");
  hearth::test::WriteFile(dir.path() / "Game/UI/LoginView.lua", "login");
  hearth::test::WriteFile(dir.path() / "Game/readme.md", "not a script");
  auto files = Common::Utils::ReadScriptFolder(dir.str());
  // The prefix is put in front and .lua turns into .txt. Game comes before Main although Main.lua
  // was written first, and the .md file is skipped.
  EXPECT_EQ(files, (ScriptFiles{{"Assets/Scripts/Game/UI/LoginView.txt", "login"}, {"Assets/Scripts/Main.txt", "main"}}));
  // c3 opens a two-byte sequence that "(" cannot continue. One such file fails the whole read,
  // though the other scripts are still good.
  hearth::test::WriteFile(dir.path() / "Bad.lua", "\xc3(");
  EXPECT_THROW(Common::Utils::ReadScriptFolder(dir.str()), ScriptBundleError);
  // A missing folder is an error, not an empty bundle.
  EXPECT_THROW(Common::Utils::ReadScriptFolder(dir.str() + "/nowhere"), ScriptBundleError);
}

}  // namespace
