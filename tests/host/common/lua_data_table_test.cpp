/*
 * Pins down how Lua-like table text is read into nested tables, changed in memory and written
 * back, including the odd results that existing data may depend on. Parsed tables are flattened by
 * Dump into one line, so a whole tree compares as one string. The writer is checked byte by byte
 * in its two layouts, and its output is fed to the reader again. The asynchronous forms run on a
 * worker thread: tests wait for the end with WaitFor before they look at the table, then compare
 * with the synchronous result.
 */
#include "host/common/lua_data_table.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "host/common/lua_table_writer.h"
#include "support/file_size_limit.h"
#include "support/test_support.h"

namespace {

using Common::Utils::LuaDataTable;
using Common::Utils::ParseResult;
using Common::Utils::WriteResult;
using hearth::test::ReadFile;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// The UTF-8 byte order mark. The writer puts it at the start of each file, even an empty one, and
// the reader drops it.
const std::string kBom = "\xEF\xBB\xBF";

// A table as one line: plain fields "k=v;" (a key with no value "k=~;"), then nested tables "k:{...};".
std::string Dump(const LuaDataTable& t) {
  // Plain fields come out before nested tables, whatever their order in the text, and within each
  // group the stored order is kept. The function calls itself for each level, so the tests with
  // very deep tables walk them in a loop instead.
  std::string out = "{";
  for (const auto& [k, v] : t.Value()) out += k + "=" + (v ? *v : std::string("~")) + ";";
  for (const auto& [k, c] : t.Table()) out += k + ":" + Dump(*c) + ";";
  return out + "}";
}

// Waits (with a deadline) for the worker to end; true when it ended without an error.
template <typename R>
bool WaitFor(const R& r) {
  // The steady clock is not moved by changes of the system time, so the 20 seconds hold. A stuck
  // worker makes the test fail rather than hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!r.IsDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(r.IsDone()) << "the worker ends, also on an error";
  // Callers that expect an error check for false here and then ask Failed(), because false alone
  // may also mean that the deadline passed.
  return r.IsDone() && !r.Failed();
}

// A data text of `items` entries, each with plain fields and a nested table of its own.
std::string BigText(int items) {
  std::string s = "Data = {\n";
  // Each entry holds four plain fields: id and name on its own level, hp and rate in the nested
  // table. Entry 2, for example, has hp = 6. The tests use this to work out the expected totals.
  for (int i = 1; i <= items; ++i) {
    s += "    [" + std::to_string(i) + "] = {\n        [\"id\"] = " + std::to_string(i) + ",\n        [\"name\"] = \"item_" +
         std::to_string(i) + "\",\n        [\"stats\"] = {\n            [\"hp\"] = " + std::to_string(i * 3) +
         ",\n            [\"rate\"] = \"1.5\",\n        },\n    },\n";
  }
  return s + "}\n";
}

// ---- Reading: the rules, as a table of cases.

struct ReadCase {
  const char* name;
  bool ex;  // ParseFromStringEx, else ParseFromString
  std::string text;
  std::string dump;
};

// Describes the reader as it behaves, not as Lua does. White space and comments are stripped
// first, without regard to quotes. After that a comma stores a field, an "=" ends a key and a "{"
// opens a nested table.
TEST(LuaDataTableRead, RulesAndEdgeCases) {
  // Tracing "{ a = 'x=y', b = 2, }": the second "=" starts over, so the quote after y opens a new
  // quoted part, the comma inside it does not count, and the next "=" makes "y',b" the key of 2.
  // In "{a={b=1," neither brace is closed, so each level loses the last character of its text: the
  // outer one holds "a={b=1", the inner one "b=", which has no comma and stores nothing.
  const ReadCase cases[] = {
      {"version file", true, "version = { app_ver = '1.2.3', res_ver = 10, debug = false, }",
       "{app_ver=1.2.3;res_ver=10;debug=false;}"},
      {"last field without comma is lost", true, "version = { app_ver = '1.2.3', res_ver = 10, debug = false }",
       "{app_ver=1.2.3;res_ver=10;}"},
      {"whitespace inside quotes goes", true, "{ name = 'New Game', }", "{name=NewGame;}"},
      {"comma inside quotes", true, "{ v = 'a,b', }", "{v=a,b;}"},
      {"equals inside quotes splits", true, "{ a = 'x=y', }", "{}"},
      {"equals inside quotes: the part before becomes a key", true, "{ a = 'x=y', b = 2, }", "{y',b=2;}"},
      {"value with -- loses the rest of its line", true, "{\n a = 'x--y',\n b = 1,\n}", "{'xb=1;}"},
      {"three unnamed tables", true, "{ {a=1,}, {b=2,}, {c=3,}, }", "{1:{a=1;};2:{b=2;};3:{c=3;};}"},
      {"three unnamed values keep the first", true, "{ 1, 2, 3, }", "{=1;}"},
      {"plain read keeps the outer name", false, "x = {a = 1,}", "{x:{a=1;};}"},
      {"Ex read cuts the outer braces", true, "x = {a = 1,}", "{a=1;}"},
      {"return form", true, "return { a = 1, }", "{a=1;}"},
      {"key forms", true, "{ name = 1, [7] = 2, [\"str\"] = 3, 'q' = 4, [] = 5, }", "{name=1;7=2;str=3;'q'=4;=5;}"},
      {"duplicate plain keys keep the first", true, "{a=1,a=2,}", "{a=1;}"},
      {"duplicate table key: dropped, its comma stores the empty key", true, "{t={a=1,},t={b=2,},}",
       "{=;t:{a=1;};}"},
      {"unnamed counter meets a named key", true, "{1={a=1,},{b=2,},}", "{=;1:{a=1;};}"},
      {"brace inside double quotes", true, "{a=\"{x}\",}", "{a={x};}"},
      {"brace inside single quotes opens a table", true, "{a='{x}',}", "{a:{};}"},
      {"unmatched braces run to the second-last character", false, "{a={b=1,", "{1:{a:{};};}"},
      {"empty key", true, "{=1,}", "{=1;}"},
      {"bracketed quoted key loses its space", true, "{[\"a b\"]=1,}", "{ab=1;}"},
      {"comments and layout", true,
       "-- header\nCfg = {\n  a = 1, -- one\n  --[[ block ]]\n  t = { b = 'x', },\n}\n", "{a=1;t:{b=x;};}"},
      {"block comment runs to the last ]] of the text", true,
       "{ a = 1, --[[ c ]] b = 2, t = {x = '[[y]]',}, }", "{a=1;}"},
      {"line comment on the last line stays", false, "a = 1, --c", "{a=1;}"},
      {"double quotes inside single quotes", true, "{a='say \"hi\"',}", "{a=say\"hi\";}"},
      {"unmatched quotes join fields", true, "{a='x,b=2,c=3',}", "{'x,b=2;}"},
      {"values stay text", true, "{ n = 007, f = 1.5, b = TRUE, }", "{n=007;f=1.5;b=TRUE;}"},
      {"nested levels", true, "{ a = { b = { c = { d = 1, }, }, }, }", "{a:{b:{c:{d=1;};};};}"},
      {"empty text", false, "", "{}"},
      {"empty braces", true, "{}", "{}"},
      {"no opening brace: the cut starts at the beginning", true, "a=1,}", "{a=1;}"},
  };
  for (const ReadCase& c : cases) {
    // The Ex form first cuts the text from the first "{" to the last "}", which drops an outer
    // name. The plain form keeps that name as a key.
    auto t = c.ex ? LuaDataTable::ParseFromStringEx(c.text) : LuaDataTable::ParseFromString(c.text);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(Dump(*t), c.dump) << c.name;
  }
}

// Two kinds of error exist. A missing "}" in the Ex form is an invalid_argument, while a cut that
// would run outside the text, in a key or after a last "{", is an out_of_range.
TEST(LuaDataTableRead, Errors) {
  struct ErrorCase {
    const char* name;
    bool ex;
    std::string text;
    bool outOfRange;  // else invalid_argument
  };
  const ErrorCase cases[] = {
      {"Ex without }", true, "a = 1,", false},
      {"Ex of empty text", true, "", false},
      {"Ex with } before {", true, "} a = 1, {", true},
      {"key of two double quotes", true, "{\"\"=1,}", true},
      {"key of one double quote", false, "\"=1,", true},
      {"key of bracket and quote overlapping", true, "{[\"]=1,}", true},
      {"{ as the last character", false, "a={", true},
      {"{ as the last character of the cut", true, "{a={}", true},
  };
  for (const ErrorCase& c : cases) {
    try {
      if (c.ex) LuaDataTable::ParseFromStringEx(c.text);
      else LuaDataTable::ParseFromString(c.text);
      // Reached only when the parse returned normally, which is itself the failure.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::out_of_range& e) {
      EXPECT_TRUE(c.outOfRange) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("LuaDataTable"), std::string::npos);
    } catch (const std::invalid_argument& e) {
      EXPECT_FALSE(c.outOfRange) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("'}'"), std::string::npos);
    }
  }
}

TEST(LuaDataTableRead, StepsAndFieldCounts) {
  // Stripped: x={a=1,b={c=2,},},y=3,  (22 characters)
  auto t = LuaDataTable::ParseFromString("x = {a = 1, b = {c = 2,},}, y = 3,");
  // The parse counters work on the stripped text, one step for each character, and those of the
  // root include the characters of its nested tables.
  EXPECT_EQ(t->TotalParse(), 22.0f);
  EXPECT_EQ(t->CurrentPares(), 22.0f);
  // The write total counts plain fields on all levels, here a, c and y. Nested tables themselves
  // do not count.
  EXPECT_EQ(t->TotalWrite(), 3.0f);
  auto x = t->GetItem("x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->TotalParse(), 13.0f);  // a=1,b={c=2,},
  EXPECT_EQ(x->CurrentPares(), 13.0f);
  EXPECT_EQ(x->TotalWrite(), 2.0f);
  auto b = x->GetItem("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->CurrentPares(), 4.0f);
  EXPECT_EQ(b->TotalWrite(), 1.0f);
  EXPECT_EQ(t->CurrentWrite(), 0.0f);

  // A dropped duplicate table counts no step for its "}" and its comma is read as a field.
  auto d = LuaDataTable::ParseFromStringEx("{t={a=1,},t={b=2,},}");
  EXPECT_EQ(d->TotalParse(), 18.0f);
  // One less than the total, so progress of a read may end just below 1 when a duplicate table was
  // dropped.
  EXPECT_EQ(d->CurrentPares(), 17.0f);
  // The stored fields: t's a, and the empty key of that comma.
  EXPECT_EQ(d->TotalWrite(), 2.0f);
}

TEST(LuaDataTableRead, FloatCountersStopAt2To24) {
  // The text is ten characters longer than the largest run of whole numbers a float can count one
  // by one.
  const size_t n = (size_t{1} << 24) + 10;
  auto t = LuaDataTable::ParseFromString(std::string(n, 'a'));
  // At 2^24 = 16777216 adding 1 to a float rounds back to the same value, so the step counter
  // stays there.
  EXPECT_EQ(t->CurrentPares(), 16777216.0f);
  // The total is set in one go from the length, and 16777226 is even and so fits a float exactly.
  EXPECT_EQ(t->TotalParse(), 16777226.0f);
}

TEST(LuaDataTableRead, DeepNestingIsSafe) {
  // Unmatched and matched nesting far deeper than any call stack would take.
  // Each unmatched level ends one character short of its parent's text...
  auto open = LuaDataTable::ParseFromString(std::string(100000, '{') + std::string(100000, 'a'));
  size_t openDepth = 0;
  // Unnamed tables are numbered from "1" within their parent, so the only child of each level is
  // found under that key.
  for (auto cur = open; cur && !cur->Table().empty(); cur = cur->GetItem("1")) ++openDepth;
  // The text starts with 200000 characters and each level takes two, its brace and the last
  // character. The letters therefore last for exactly 100000 levels.
  EXPECT_EQ(openDepth, 100000u);
  // ... so with too few characters after them a "{" ends up last in its level's text.
  EXPECT_THROW(LuaDataTable::ParseFromString(std::string(100000, '{') + "a"), std::out_of_range);
  std::string deep = std::string(100000, '{') + std::string(100000, '}');
  auto t = LuaDataTable::ParseFromString(deep);
  size_t depth = 0;
  for (auto cur = t; cur && !cur->Table().empty(); cur = cur->GetItem("1")) ++depth;
  EXPECT_EQ(depth, 100000u);
  // Both braces of each of the 100000 pairs count as a step.
  EXPECT_EQ(t->CurrentPares(), 200000.0f);
}

// Fields keep the order of the text although they can also be looked up by key. The writer relies
// on that order to give the same bytes again.
TEST(LuaDataTableRead, ManyKeysKeepOrderAndLookUpFast) {
  std::string text = "{";
  for (int i = 0; i < 5000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + ",";
  text += "}";
  auto t = LuaDataTable::ParseFromStringEx(text);
  ASSERT_EQ(t->Value().size(), 5000u);
  int i = 0;
  for (const auto& [k, v] : t->Value()) {
    ASSERT_EQ(k, "k" + std::to_string(i));
    ASSERT_EQ(v, std::to_string(i));
    ++i;
  }
  EXPECT_EQ(t->GetField("k4321"), "4321");
  EXPECT_EQ(t->GetField("k5000"), std::nullopt);
}

// ---- Files.

TEST(LuaDataTableFile, MissingFilesGiveNothing) {
  TempDir dir;
  const std::string missing = (dir.path() / "none.txt").string();
  EXPECT_EQ(LuaDataTable::ParseFromFile(missing), nullptr);
  EXPECT_EQ(LuaDataTable::ParseFromFileEx(missing), nullptr);
  // The asynchronous forms return a null result for a missing file instead of one that has failed,
  // so a caller must test the pointer before polling it.
  EXPECT_EQ(LuaDataTable::ParseFormFileAsync(missing), nullptr);
  EXPECT_EQ(LuaDataTable::ParseFormFileExAsync(missing), nullptr);
  EXPECT_EQ(LuaDataTable::ParseFromFile(dir.str()), nullptr);  // a folder is not a file
}

TEST(LuaDataTableFile, ByteOrderMarksAndEncodings) {
  TempDir dir;
  const auto utf8 = dir.path() / "utf8.txt";
  WriteFile(utf8, kBom + "a=1,");
  EXPECT_EQ(Dump(*LuaDataTable::ParseFromFile(utf8.string())), "{a=1;}");

  // UTF-16 little endian with its mark: x = {a = 'é',}
  const std::string src = "x = {a = '\xC3\xA9',}";
  std::string utf16 = "\xFF\xFE";
  // Each of these characters fits one 16-bit unit, so two bytes are enough, the low one first. "é"
  // is 0xE9 and becomes the bytes E9 00.
  for (char32_t c : std::u32string{U'x', U' ', U'=', U' ', U'{', U'a', U' ', U'=', U' ', U'\'', 0xE9, U'\'', U',', U'}'}) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  const auto p16 = dir.path() / "utf16.txt";
  WriteFile(p16, utf16);
  EXPECT_EQ(Dump(*LuaDataTable::ParseFromFile(p16.string())), Dump(*LuaDataTable::ParseFromString(src)));
}

TEST(LuaDataTableFile, ParseFromFileExLogsTheText) {
  TempDir dir;
  const auto p = dir.path() / "version.txt";
  const std::string text = "version = {\n  app_ver = '1.2.3',\n}\n";
  WriteFile(p, text);
  std::vector<std::string> lines;
  // The filter is shared by the whole process, so it is saved here, opened for plain log lines and
  // put back after the capture.
  const engine::LogType filter = engine::Log::Filter();
  engine::Log::SetFilter(engine::LogType::Log);
  std::shared_ptr<LuaDataTable> t;
  {
    hearth::test::LogCapture capture;
    t = LuaDataTable::ParseFromFileEx(p.string());
    // Copied out because the capture ends with this block, while the checks come after it.
    for (const auto& line : capture.lines()) lines.push_back(line.second);
  }
  engine::Log::SetFilter(filter);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetField("app_ver"), "1.2.3");
  ASSERT_EQ(lines.size(), 1u);
  // The logged text is the file as read, with layout and line breaks, before anything is stripped.
  // The number in the first brackets is its length.
  EXPECT_EQ(lines[0], p.string() + " ReadAllText-->[" + std::to_string(text.size()) + "][" + text + "]");
}

// ---- Writing.

std::shared_ptr<LuaDataTable> ExampleTable() {
  // One plain field and one nested table with integer keys, which is enough to show where the two
  // layouts differ.
  return LuaDataTable::ParseFromStringEx("Cfg = { [1] = 3, [2] = { [5] = 8, }, }");
}

TEST(LuaDataTableWrite, TheExampleInBothLayouts) {
  TempDir dir;
  auto t = ExampleTable();
  const auto named = dir.path() / "named.txt";
  // This layout wraps everything in one named table, so nested tables keep their bracketed key and
  // end in "},".
  t->WriteToFileEx(named.string(), "Cfg");
  EXPECT_EQ(ReadFile(named), kBom + "Cfg = {\n    [1] = 3,\n    [2] = {\n        [5] = 8,\n    },\n}\n");
  const auto plain = dir.path() / "plain.txt";
  // Here the nested tables of the root become assignments of their own without a comma. A number
  // cannot be a variable name, so the key 2 turns into Unknow_2.
  t->WriteToFile(plain.string());
  EXPECT_EQ(ReadFile(plain), kBom + "[1] = 3,\nUnknow_2 = {\n    [5] = 8,\n}\n");
  // Each write counted its two fields on the root; the nested table counted its own one each time.
  EXPECT_EQ(t->CurrentWrite(), 4.0f);
  EXPECT_EQ(t->GetItem("2")->CurrentWrite(), 2.0f);
}

TEST(LuaDataTableWrite, FieldFormatsAndNestedLayouts) {
  // A key is written as [n] when it is an integer that fits, and otherwise between quotes. So "+2"
  // becomes [2] and "-0" becomes [0], but a lone "+" or twenty digits stay text. Values follow the
  // same idea: "007" is written as 7, truth words stay bare in their own spelling, and the rest,
  // 1.5 included, is quoted.
  auto t = std::make_shared<LuaDataTable>();
  t->SetField("1", "007");
  t->SetField("+2", "TRUE");
  t->SetField("3", "1.5");
  t->SetField("k", "-12");
  t->SetField("b", "False");
  t->SetField("s", "text");
  // A field without a value is written as an empty quoted text.
  t->SetField("n", std::nullopt);
  t->SetField("99999999999999999999", "x");
  t->SetField("-0", "+0");
  t->SetField("+", "-");
  auto a = std::make_shared<LuaDataTable>();
  auto b = std::make_shared<LuaDataTable>();
  auto c = std::make_shared<LuaDataTable>();
  t->SetItem("7", a);
  a->SetField("x", "1");
  a->SetItem("name", b);
  b->SetField("y", "z");
  b->SetItem("3", c);
  auto top = std::make_shared<LuaDataTable>();
  t->SetItem("named", top);

  const std::string fields =
      "[1] = 7,\n"
      "[2] = TRUE,\n"
      "[3] = \"1.5\",\n"
      "[\"k\"] = -12,\n"
      "[\"b\"] = False,\n"
      "[\"s\"] = \"text\",\n"
      "[\"n\"] = \"\",\n"
      "[\"99999999999999999999\"] = \"x\",\n"
      "[0] = 0,\n"
      "[\"+\"] = \"-\",\n";
  // Puts the indent before each line. The text must end in a newline, because the loop moves on to
  // the character after the newline it found.
  auto indented = [](const std::string& lines, const std::string& indent) {
    std::string out;
    size_t start = 0;
    while (start < lines.size()) {
      size_t end = lines.find('\n', start);
      out += indent + lines.substr(start, end + 1 - start);
      start = end + 1;
    }
    return out;
  };

  TempDir dir;
  const auto plain = dir.path() / "plain.txt";
  t->WriteToFile(plain.string());
  EXPECT_EQ(ReadFile(plain), kBom + fields +
                                 "Unknow_7 = {\n"
                                 "    [\"x\"] = 1,\n"
                                 "    [\"name\"] = {\n"
                                 "        [\"y\"] = \"z\",\n"
                                 "        [3] = {\n"
                                 "        },\n"
                                 "    },\n"
                                 "}\n"
                                 "named = {\n"
                                 "}\n");
  const auto named = dir.path() / "named.txt";
  t->WriteToFileEx(named.string());
  EXPECT_EQ(ReadFile(named), kBom + "UnknowName = {\n" + indented(fields, "    ") +
                                 "    [7] = {\n"
                                 "        [\"x\"] = 1,\n"
                                 "        [\"name\"] = {\n"
                                 "            [\"y\"] = \"z\",\n"
                                 "            [3] = {\n"
                                 "            },\n"
                                 "        },\n"
                                 "    },\n"
                                 "    [\"named\"] = {\n"
                                 "    },\n"
                                 "}\n");
  // Ten fields of the root plus x and y below it make 12. The counters add up over both writes.
  EXPECT_EQ(t->CurrentWrite(), 24.0f);  // 12 fields written twice
  // The table under "7" counts its own x and the y nested below it, two for each write.
  EXPECT_EQ(a->CurrentWrite(), 4.0f);
  EXPECT_EQ(b->CurrentWrite(), 2.0f);
}

TEST(LuaDataTableWrite, EmptyTablesAndTruncation) {
  TempDir dir;
  LuaDataTable empty;
  const auto p = dir.path() / "t.txt";
  // The old content is longer than the new one, so anything left over from it would show after the
  // write.
  WriteFile(p, std::string(1000, 'x'));
  empty.WriteToFile(p.string());
  EXPECT_EQ(ReadFile(p), kBom);
  empty.WriteToFileEx(p.string());
  EXPECT_EQ(ReadFile(p), kBom + "UnknowName = {\n}\n");
}

TEST(LuaDataTableWrite, AFileThatCannotBeOpened) {
  TempDir dir;
  // The writer does not create missing folders, so both synchronous forms throw.
  const std::string bad = (dir.path() / "no" / "such" / "t.txt").string();
  auto t = ExampleTable();
  EXPECT_THROW(t->WriteToFile(bad), std::runtime_error);
  EXPECT_THROW(t->WriteToFileEx(bad, "Cfg"), std::runtime_error);
  LuaDataTable empty;
  EXPECT_THROW(empty.WriteToFile(bad), std::runtime_error) << "even with no line to write";
  // The asynchronous form does not throw here. The error is kept in the result and shows through
  // Failed().
  auto r = t->WriteToFileAsync(bad);
  EXPECT_FALSE(WaitFor(*r));
  EXPECT_TRUE(r->Failed());
  EXPECT_TRUE(r->IsDone()) << "a script polling IsDone sees the end";
}

TEST(LuaDataTableWrite, AFailedWriteKeepsTheOldFileAndIsReported) {
  TempDir dir;
  const auto p = dir.path() / "save.txt";
  WriteFile(p, "old save");
  LuaDataTable big;
  // Each line takes at least 47 bytes, so 2000 lines come to more than 90000 bytes, far past the
  // limit of 8192.
  for (int i = 0; i < 2000; ++i) big.SetField("key" + std::to_string(i), "a value long enough to need room");
  {
    hearth::test::FileSizeLimit limit(8192);  // as on a full disk
    EXPECT_THROW(big.WriteToFile(p.string()), std::system_error);
    EXPECT_THROW(big.WriteToFileEx(p.string(), "Cfg"), std::system_error);
    auto r = big.WriteToFileAsync(p.string());
    // The wait has to happen inside this block: the worker must meet the size limit before it is
    // lifted.
    EXPECT_FALSE(WaitFor(*r));
    EXPECT_TRUE(r->Failed());
    EXPECT_NE(r->Error().find("cannot write"), std::string::npos) << r->Error();
  }
  EXPECT_EQ(ReadFile(p), "old save");
  size_t files = 0;
  // The comparison result adds 1 for each regular file, so a temporary file beside the target
  // would raise the count to 2.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "no partial file left";
}

TEST(LuaDataTableWrite, NestingDeeperThanTheLimitIsRefused) {
  // Each level indents by four more spaces: 10^5 levels would make gigabytes.
  TempDir dir;
  const auto p = dir.path() / "deep.txt";
  WriteFile(p, "old");
  // Builds a root with the given number of tables nested below it, one in the other, and a single
  // field in the innermost one.
  auto chain = [](size_t levels) {
    auto root = std::make_shared<LuaDataTable>();
    auto cur = root;
    for (size_t i = 0; i < levels; ++i) {
      auto next = std::make_shared<LuaDataTable>();
      cur->SetItem("n", next);
      cur = next;
    }
    cur->SetField("leaf", "1");
    return root;
  };
  // One level more than allowed. The refusal comes before the target is replaced, so its old
  // content is still there afterwards.
  auto tooDeep = chain(Common::Utils::LuaTableWriter::kMaxNesting + 1);
  EXPECT_THROW(tooDeep->WriteToFile(p.string()), std::invalid_argument);
  EXPECT_THROW(tooDeep->WriteToFileEx(p.string(), "Deep"), std::invalid_argument);
  EXPECT_EQ(ReadFile(p), "old");
  // The limit counts the tables below the root, in either layout.
  auto deepest = chain(Common::Utils::LuaTableWriter::kMaxNesting - 1);
  ASSERT_NO_THROW(deepest->WriteToFileEx(p.string(), "Deep"));
  auto back = LuaDataTable::ParseFromFileEx(p.string());
  size_t depth = 0;
  auto cur = back;
  // Stops at the innermost table, the one without an "n", so that its leaf can be read through cur
  // afterwards.
  for (; cur && cur->GetItem("n"); cur = cur->GetItem("n")) ++depth;
  EXPECT_EQ(depth, Common::Utils::LuaTableWriter::kMaxNesting - 1);
  EXPECT_EQ(cur->GetField("leaf"), "1");
  // Exactly the limit is still accepted, in both layouts.
  ASSERT_NO_THROW(chain(Common::Utils::LuaTableWriter::kMaxNesting)->WriteToFile(p.string()));
  ASSERT_NO_THROW(chain(Common::Utils::LuaTableWriter::kMaxNesting)->WriteToFileEx(p.string(), "Deep"));
}

TEST(LuaDataTableWrite, ATableThatContainsItself) {
  TempDir dir;
  auto t = std::make_shared<LuaDataTable>();
  t->SetField("a", "1");
  // The table is now its own child and its own parent for count reports.
  t->SetItem("self", t);
  t->SetField("b", "2");  // the report comes round to t once and stops
  EXPECT_EQ(t->TotalWrite(), 2.0f);
  // The nesting has no end, so the write is refused with the same exception type as a table that
  // is too deep.
  EXPECT_THROW(t->WriteToFile((dir.path() / "t.txt").string()), std::invalid_argument);
  t->SetItem("self", std::make_shared<LuaDataTable>());  // break the loop so t can be freed
}

TEST(LuaDataTableWrite, RoundTrips) {
  TempDir dir;
  const std::string src =
      "Cfg = {\n  name = 'Hero', level = 12, ratio = 1.5, on = true, [3] = 'three', neg = -4,\n"
      "  bag = { [1] = { id = 7, tag = 'x', }, [2] = { id = 8, }, },\n  opts = { sound = false, },\n}\n";
  auto t = LuaDataTable::ParseFromStringEx(src);
  const auto p = dir.path() / "cfg.txt";
  t->WriteToFileEx(p.string(), "Cfg");
  auto back = LuaDataTable::ParseFromFileEx(p.string());
  ASSERT_NE(back, nullptr);
  // Quotes and layout differ between the two texts, but the parsed tables must agree in keys,
  // values and order.
  EXPECT_EQ(Dump(*back), Dump(*t));
  EXPECT_EQ(back->TotalWrite(), t->TotalWrite());
  // A second round gives the same bytes.
  const auto p2 = dir.path() / "cfg2.txt";
  back->WriteToFileEx(p2.string(), "Cfg");
  EXPECT_EQ(ReadFile(p2), ReadFile(p));

  // The plain layout reads back with ParseFromString when the top-level keys are not integers.
  const auto plain = dir.path() / "plain.txt";
  t->WriteToFile(plain.string());
  // The root's tables "bag" and "opts" have names that can stand alone as variables, so nothing is
  // renamed in this layout.
  EXPECT_EQ(Dump(*LuaDataTable::ParseFromFile(plain.string())), Dump(*t));

  // 1.5 is written between quotes and reads back as 1.5.
  EXPECT_NE(ReadFile(p).find("[\"ratio\"] = \"1.5\","), std::string::npos);
  EXPECT_EQ(back->GetField("ratio"), "1.5");

  // An integer nested key at the top of the plain layout comes back under Unknow_.
  auto u = LuaDataTable::ParseFromStringEx("{ [3] = { a = 1, }, }");
  const auto pu = dir.path() / "u.txt";
  u->WriteToFile(pu.string());
  EXPECT_EQ(ReadFile(pu), kBom + "Unknow_3 = {\n    [\"a\"] = 1,\n}\n");
  // The new name is an ordinary key for the reader, so the original 3 does not come back. Use the
  // named layout where integer keys at the top must survive.
  EXPECT_EQ(Dump(*LuaDataTable::ParseFromFile(pu.string())), "{Unknow_3:{a=1;};}");
}

// ---- Access.

TEST(LuaDataTableAccess, FieldsAndIndexer) {
  LuaDataTable t;
  EXPECT_EQ(t.GetField("a"), std::nullopt);
  EXPECT_EQ(t.GetItem("a"), nullptr);
  EXPECT_TRUE(t.SetField("a", "1"));
  EXPECT_EQ(t.TotalWrite(), 1.0f);
  EXPECT_TRUE(t.SetField("a", "2"));  // replaced, count unchanged
  EXPECT_EQ(t.GetField("a"), "2");
  EXPECT_EQ(t.TotalWrite(), 1.0f);
  // Setting no value has two meanings: on an absent key it stores an entry without a value, and on
  // a present key it removes the entry. Two such calls in a row therefore cancel out.
  EXPECT_TRUE(t.SetField("n", std::nullopt));  // stored with no value
  EXPECT_EQ(t.Value().size(), 2u);
  // GetField gives nullopt both for an absent key and for a key without a value. Only Value()
  // tells them apart.
  EXPECT_EQ(t.GetField("n"), std::nullopt);
  EXPECT_EQ(t.TotalWrite(), 2.0f);
  EXPECT_TRUE(t.SetField("n", std::nullopt));  // removed
  EXPECT_EQ(t.Value().size(), 1u);
  EXPECT_EQ(t.TotalWrite(), 1.0f);
  EXPECT_TRUE(t.SetField("zz", std::nullopt));
  EXPECT_TRUE(t.SetField("zz", std::nullopt));
  EXPECT_EQ(t.TotalWrite(), 1.0f);

  auto c = std::make_shared<LuaDataTable>();
  t.SetItem("c", c);
  EXPECT_EQ(t.GetItem("c"), c);
  EXPECT_EQ(t.TotalWrite(), 1.0f);  // the indexer leaves the count alone
  auto c2 = std::make_shared<LuaDataTable>();
  t.SetItem("c", c2);  // replaced in place
  EXPECT_EQ(t.GetItem("c"), c2);
  EXPECT_EQ(t.Table().size(), 1u);
  // A null table is refused at once.
  EXPECT_THROW(t.SetItem("x", nullptr), std::invalid_argument);

  // Sort changes nothing.
  for (int i = 0; i < 20; ++i) t.SetField("k" + std::to_string(19 - i), std::to_string(i));
  std::vector<std::string> before;
  for (const auto& e : t.Value()) before.push_back(e.first);
  t.Sort();
  std::vector<std::string> after;
  for (const auto& e : t.Value()) after.push_back(e.first);
  EXPECT_EQ(before, after);
  t.SetField("k10", std::nullopt);  // removal keeps the order of the rest and lookups work
  EXPECT_EQ(t.GetField("k10"), std::nullopt);
  // The loop stored k19 = 0, k18 = 1 and so on, so k9 holds 19 - 9 = 10. The lookup must still be
  // right for fields that moved up after the removal.
  EXPECT_EQ(t.GetField("k9"), "10");
  // "a" is still first, followed by the first key the loop added.
  EXPECT_EQ(t.Value().at(1).first, "k19");
}

TEST(LuaDataTableAccess, CountChangesReachLinkedAncestors) {
  auto root = std::make_shared<LuaDataTable>();
  auto mid = std::make_shared<LuaDataTable>();
  auto leaf = std::make_shared<LuaDataTable>();
  // SetItem also links the child to its parent, so later count changes below travel up through all
  // levels.
  root->SetItem("mid", mid);
  mid->SetItem("leaf", leaf);
  leaf->SetField("a", "1");
  EXPECT_EQ(leaf->TotalWrite(), 1.0f);
  EXPECT_EQ(mid->TotalWrite(), 1.0f);
  EXPECT_EQ(root->TotalWrite(), 1.0f);
  // Replacing a value leaves the number of fields as it was, so there is nothing to pass on.
  leaf->SetField("a", "2");  // replace: no report
  EXPECT_EQ(root->TotalWrite(), 1.0f);
  leaf->SetField("a", std::nullopt);  // remove: -1 all the way up
  EXPECT_EQ(leaf->TotalWrite(), 0.0f);
  EXPECT_EQ(root->TotalWrite(), 0.0f);
  // The argument is an offset and not a new total. The counts stand at 0 here, so all three become
  // 5.
  leaf->UpdateWriteCount(5);
  EXPECT_EQ(leaf->TotalWrite(), 5.0f);
  EXPECT_EQ(mid->TotalWrite(), 5.0f);
  EXPECT_EQ(root->TotalWrite(), 5.0f);
  ASSERT_TRUE(static_cast<bool>(leaf->Updater()));

  // A table from the reader has no updater: its parent's count stays.
  auto read = LuaDataTable::ParseFromStringEx("{ a = { x = 1, }, }");
  EXPECT_EQ(read->TotalWrite(), 1.0f);
  // The nested table counts its new field, but the root still says 1. A table that came from the
  // reader needs SetItem before its parent follows such changes.
  read->GetItem("a")->SetField("y", "2");
  EXPECT_EQ(read->GetItem("a")->TotalWrite(), 2.0f);
  EXPECT_EQ(read->TotalWrite(), 1.0f);

  // A custom updater receives the offsets.
  std::vector<int> seen;
  auto solo = std::make_shared<LuaDataTable>();
  // An updater replaces the link to a parent: it gets +1 for an added field, -1 for a removed one,
  // and the plain offset of a direct call.
  solo->SetUpdater([&](int offset) { seen.push_back(offset); });
  solo->SetField("a", "1");
  solo->SetField("a", std::nullopt);
  solo->UpdateWriteCount(3);
  EXPECT_EQ(seen, (std::vector<int>{1, -1, 3}));

  // A parent that is gone, and a parent that is not owned by a shared_ptr.
  auto orphan = std::make_shared<LuaDataTable>();
  // The parent is freed at the end of this statement. The link must neither keep it alive nor
  // reach for it when the child changes later.
  std::make_shared<LuaDataTable>()->SetItem("o", orphan);
  orphan->SetField("a", "1");
  EXPECT_EQ(orphan->TotalWrite(), 1.0f);
  LuaDataTable stackParent;
  auto child = std::make_shared<LuaDataTable>();
  // A parent on the stack has no shared owner, yet it must receive the reports as well.
  stackParent.SetItem("c", child);
  child->SetField("a", "1");
  EXPECT_EQ(stackParent.TotalWrite(), 1.0f);
}

TEST(LuaDataTableAccess, LongLinkChainsAndLoops) {
  // The vector holds each table, so the walk up from the last to the first covers 100000 links,
  // too many for a call per level.
  std::vector<std::shared_ptr<LuaDataTable>> chain{std::make_shared<LuaDataTable>()};
  for (int i = 0; i < 100000; ++i) {
    auto next = std::make_shared<LuaDataTable>();
    chain.back()->SetItem("n", next);
    chain.push_back(next);
  }
  chain.back()->SetField("a", "1");
  EXPECT_EQ(chain.front()->TotalWrite(), 1.0f);
  // A loop of 100 tables: each gets the change once.
  std::vector<std::shared_ptr<LuaDataTable>> loop;
  for (int i = 0; i < 100; ++i) loop.push_back(std::make_shared<LuaDataTable>());
  // Each table contains the one before it, and table 0 contains table 99, which closes the ring.
  for (int i = 0; i < 100; ++i) loop[(i + 1) % 100]->SetItem("n", loop[i]);
  // The offset goes round once and stops when it comes back to table 0, so no table gets it twice.
  loop[0]->UpdateWriteCount(2);
  for (auto& t : loop) EXPECT_EQ(t->TotalWrite(), 2.0f);
  // Tables that own each other in a ring would never be freed, so each link is replaced with a new
  // empty table.
  for (auto& t : loop) t->SetItem("n", std::make_shared<LuaDataTable>());  // break the loop
}

// ---- Asynchronous forms.

TEST(LuaDataTableAsync, ReadToCompletion) {
  const std::string text = BigText(3000);
  auto sync = LuaDataTable::ParseFromString(text);
  auto r = LuaDataTable::ParseFromStringAsync(text);
  ASSERT_NE(r, nullptr);
  // The table exists as soon as the call returns, but the worker is still filling it. Its content
  // is compared only after the wait.
  ASSERT_NE(r->Obj(), nullptr);
  ASSERT_TRUE(WaitFor(*r));
  EXPECT_FALSE(r->Failed());
  EXPECT_EQ(Dump(*r->Obj()), Dump(*sync));
  // The totals match those of the synchronous read because both count the stripped text.
  EXPECT_EQ(r->Total(), sync->TotalParse());
  EXPECT_EQ(r->Current(), r->Total());
  EXPECT_EQ(r->Progress(), 1.0f);
  EXPECT_NE(r->Obj()->Thread(), nullptr);

  auto syncEx = LuaDataTable::ParseFromStringEx(text);
  auto rex = LuaDataTable::ParseFromStringExAsync(text);
  ASSERT_TRUE(WaitFor(*rex));
  EXPECT_EQ(Dump(*rex->Obj()), Dump(*syncEx));
  EXPECT_EQ(rex->Progress(), 1.0f);
  EXPECT_EQ(rex->Total(), syncEx->TotalParse());
}

TEST(LuaDataTableAsync, EmptyTextsAndErrors) {
  // Each of these texts is empty once stripped and cut, so there is no step to count. Progress
  // stays at 0 even when the work is done, so IsDone is the sign of the end and not a progress of
  // 1.
  for (auto r : {LuaDataTable::ParseFromStringAsync(""), LuaDataTable::ParseFromStringAsync(" -- c\n"),
                 LuaDataTable::ParseFromStringExAsync("{ }")}) {
    ASSERT_TRUE(WaitFor(*r));
    EXPECT_EQ(r->Total(), 0.0f);
    EXPECT_EQ(r->Current(), 0.0f);
    EXPECT_EQ(r->Progress(), 0.0f);
    EXPECT_EQ(Dump(*r->Obj()), "{}");
  }
  // Finding the outer braces happens before the worker starts, so this error is thrown to the
  // caller instead of landing in the result.
  EXPECT_THROW(LuaDataTable::ParseFromStringExAsync("a = 1,"), std::invalid_argument);
  // The key of two double quotes fails on the worker, after the first field was stored.
  auto bad = LuaDataTable::ParseFromStringAsync("a = 1, \"\" = 2,");
  EXPECT_FALSE(WaitFor(*bad));
  EXPECT_TRUE(bad->Failed());
  EXPECT_NE(bad->Error().find("negative"), std::string::npos);
  EXPECT_EQ(bad->Obj()->GetField("a"), "1");  // what was read before the error
}

TEST(LuaDataTableAsync, FileForms) {
  TempDir dir;
  const auto p = dir.path() / "data.txt";
  WriteFile(p, kBom + BigText(50));
  engine::Log::SetStandardError(false);  // ParseFromFileEx logs the whole text
  auto r = LuaDataTable::ParseFormFileAsync(p.string());
  ASSERT_NE(r, nullptr);
  ASSERT_TRUE(WaitFor(*r));
  EXPECT_EQ(Dump(*r->Obj()), Dump(*LuaDataTable::ParseFromFile(p.string())));
  auto rex = LuaDataTable::ParseFormFileExAsync(p.string());
  ASSERT_NE(rex, nullptr);
  ASSERT_TRUE(WaitFor(*rex));
  EXPECT_EQ(Dump(*rex->Obj()), Dump(*LuaDataTable::ParseFromFileEx(p.string())));
  // Standard error output is a process-wide switch, so it is turned on again for the tests that
  // follow.
  engine::Log::SetStandardError(true);
}

TEST(LuaDataTableAsync, WriteToCompletion) {
  TempDir dir;
  auto t = LuaDataTable::ParseFromStringEx(BigText(2000));
  const float fields = t->TotalWrite();
  // 2000 entries with four plain fields each.
  EXPECT_EQ(fields, 8000.0f);
  const auto syncPath = dir.path() / "sync.txt";
  const auto asyncPath = dir.path() / "async.txt";
  // A second table does the synchronous write, because the write counter of t must still be at 0
  // when its own progress is checked.
  auto fresh = LuaDataTable::ParseFromStringEx(BigText(2000));
  fresh->WriteToFileEx(syncPath.string(), "Data");

  auto r = t->WriteToFileExAsync(asyncPath.string(), "Data");
  // The total is known as soon as the call returns, before the worker has ended.
  EXPECT_EQ(r->Total(), fields);
  ASSERT_TRUE(WaitFor(*r));
  EXPECT_EQ(ReadFile(asyncPath), ReadFile(syncPath));
  EXPECT_EQ(r->Current(), fields);
  EXPECT_EQ(r->Progress(), 1.0f);
  EXPECT_EQ(t->CurrentWrite(), fields);
  EXPECT_NE(t->Thread(), nullptr);

  // CurrentWrite is never reset: a second write's progress starts above zero (and, past its total, the
  // result stops being told after its first field).
  auto r2 = t->WriteToFileAsync((dir.path() / "plain.txt").string());
  ASSERT_TRUE(WaitFor(*r2));
  // The first write left the counter at 8000, and the second adds another 8000.
  EXPECT_EQ(t->CurrentWrite(), 2 * fields);
  // The result saw the first step of the second write, 8001, which is already past its total of
  // 8000, and was told nothing after that. Progress is then 8001 / 8000, a little above 1.
  EXPECT_EQ(r2->Current(), fields + 1);
  EXPECT_GT(r2->Progress(), 1.0f);

  // The default name.
  auto r3 = LuaDataTable::ParseFromStringEx("{a=1,}")->WriteToFileExAsync((dir.path() / "d.txt").string());
  ASSERT_TRUE(WaitFor(*r3));
  EXPECT_EQ(ReadFile(dir.path() / "d.txt"), kBom + "UnknowName = {\n    [\"a\"] = 1,\n}\n");
  // An empty table: done, progress stays 0.
  auto r4 = std::make_shared<LuaDataTable>()->WriteToFileAsync((dir.path() / "e.txt").string());
  ASSERT_TRUE(WaitFor(*r4));
  EXPECT_EQ(r4->Progress(), 0.0f);
}

TEST(LuaDataTableAsync, OwnersLettingGoWhileWorkersRun) {
  TempDir dir;
  // The last reference to a table dropped while its write runs: the destructor waits for the worker.
  const auto p = dir.path() / "big.txt";
  {
    auto t = LuaDataTable::ParseFromStringEx(BigText(20000));
    auto r = t->WriteToFileAsync(p.string());
    // Dropping the last reference blocks until the file is written, so the result is done on the
    // next line without any wait.
    t.reset();
    EXPECT_TRUE(r->IsDone());
  }
  const auto expected = dir.path() / "expected.txt";
  // A second table from the same text, written synchronously, shows that the interrupted owner
  // lost none of the output.
  LuaDataTable::ParseFromStringEx(BigText(20000))->WriteToFile(expected.string());
  EXPECT_EQ(ReadFile(p), ReadFile(expected));

  // The result of a read dropped at once: the worker keeps what it needs and frees it at its end.
  auto r = LuaDataTable::ParseFromStringAsync(BigText(20000));
  // A weak pointer watches the table without keeping it alive, so it expires once the worker lets
  // go of it.
  std::weak_ptr<LuaDataTable> obj = r->Obj();
  r.reset();
  // Polls for at least 20 seconds in steps of a millisecond and leaves early once the table is
  // freed.
  for (int i = 0; i < 20000 && !obj.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(obj.expired());

  // Two asynchronous writes in a row on one table: the second waits for the first.
  auto t = LuaDataTable::ParseFromStringEx(BigText(5000));
  auto w1 = t->WriteToFileAsync((dir.path() / "w1.txt").string());
  auto w2 = t->WriteToFileAsync((dir.path() / "w2.txt").string());
  // The second call returns only after the first worker has ended, so w1 is done here without
  // waiting.
  EXPECT_TRUE(w1->IsDone());
  ASSERT_TRUE(WaitFor(*w2));
  EXPECT_EQ(ReadFile(dir.path() / "w1.txt"), ReadFile(dir.path() / "w2.txt"));
}

}  // namespace
