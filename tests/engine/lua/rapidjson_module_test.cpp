// The "rapidjson" Lua module: value kinds both ways, markers, options, errors with positions, files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/lua/lua_state_fixture.h"
#include "support/test_support.h"

namespace {

// SetUp stores the module in the Lua global json, so later Run calls on the same state can use it
// without another require. A failed ASSERT_EQ there keeps the test body from running.
class RapidjsonTest : public hearth::test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    ASSERT_EQ(Run("json = require 'rapidjson' return 'ok'"), "ok");
  }
  // Both arguments are Lua source, not values: they are pasted into the chunk, so "json.array()"
  // is evaluated by Lua and the default "nil" passes no options.
  std::string Encode(const std::string& luaValue, const std::string& options = "nil") {
    return Run("return json.encode(" + luaValue + ", " + options + ")");
  }
};

TEST_F(RapidjsonTest, DecodesEachKindKeepingIntegersApart) {
  const struct {
    const char* json;
    const char* probe;  // Lua expression over the decoded value v
    const char* want;
  } cases[] = {
      {"[1, -7, 9007199254740993]", "math.type(v[1]) .. v[2] .. ' ' .. v[3]", "integer-7 9007199254740993"},
      {"[1.0, 1e2, -0.5]", "math.type(v[1]) .. ' ' .. math.type(v[2]) .. ' ' .. v[3]", "float float -0.5"},
      {"[-9223372036854775808, 9223372036854775807]", "tostring(v[1] == math.mininteger and v[2] == math.maxinteger)", "true"},
      {"[18446744073709551615]", "math.type(v[1]) .. ' ' .. tostring(v[1] == 2^64)", "float true"},
      {"[2.2250738585072014e-308, 0.1]", "tostring(v[1] == 2.2250738585072014e-308 and v[2] == 0.1)", "true"},
      // Long mantissas near the ends of the range round correctly; below the smallest subnormal is zero.
      {"[0.5809880875890233397e-333, 4.9406564584124654e-324, 1.7976931348623157e308]",
       "tostring(v[1] == 0.5809880875890233397e-333 and v[2] == 4.9406564584124654e-324 and v[3] == 1.7976931348623157e308)",
       "true"},
      {"[1e-400, -2e-324, 0.0]", "string.format('%g %g %s', v[1], v[2], math.type(v[3]))", "0 -0 float"},
      {"[-0, 123456789012345678901234567890]", "math.type(v[1]) .. ' ' .. math.type(v[2]) .. ' ' .. tostring(v[2] == 1.2345678901234568e29)",
       "integer float true"},
      {"{\"a\": {\"b\": [true, false, null]}}", "tostring(v.a.b[1]) .. tostring(v.a.b[2]) .. tostring(v.a.b[3] == json.null)",
       "truefalsetrue"},
      {"\"\\u00e9\\ud83d\\ude00\\n\\\"\"", "v", "\xc3\xa9\xf0\x9f\x98\x80\n\""},
      {"\"caf\xc3\xa9\"", "v", "caf\xc3\xa9"},
      {"  42  ", "math.type(v) .. v", "integer42"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // The JSON goes in as a global, not as part of the chunk, so Lua does not interpret its
    // backslashes and quotes first.
    SetGlobalBytes("text", c.json);
    EXPECT_EQ(Run(std::string("local v = assert(json.decode(text)) return ") + c.probe), c.want);
  }
}

TEST_F(RapidjsonTest, BadJsonGivesNilAndTheErrorWithItsOffset) {
  // json is a std::string here because one case holds a NUL byte: its explicit length of 7 counts
  // "[1]", the NUL and "[2]". Offsets count from 0, so in {"a" 1} the 1 found in place of a colon
  // is at 5, and "[1," fails at 3, its end. 0.001e312 equals 1e309 and is too big despite its
  // small mantissa.
  const struct {
    std::string json;
    const char* message;
  } cases[] = {
      {"", "The document is empty. (at offset 0)"},
      {"[1,", "(at offset 3)"},
      {"{\"a\" 1}", "Missing a colon after a name of object member. (at offset 5)"},
      {"[1] x", "The document root must not be followed by other values. (at offset 4)"},
      {"[NaN]", "Invalid value. (at offset 1)"},
      {"[1.8e308]", "Number too big to be stored in double. (at offset"},
      {"[1e400]", "Number too big to be stored in double. (at offset"},
      {"[0.001e312]", "Number too big to be stored in double. (at offset"},
      {"[Infinity]", "Invalid value. (at offset 1)"},
      {"\"\\ud800\"", "surrogate"},
      {"[\"\\u00e9\\udc00\"]", "a lone UTF-16 surrogate in a string (at offset"},
      {"{\"\\ude00\": 1}", "a lone UTF-16 surrogate in a string (at offset"},
      {"\"\xff\"", "Invalid encoding in string. (at offset"},
      {"\",\xed", "Invalid encoding in string. (at offset"},  // ends inside a sequence
      {"[\"\xf0\x9f\x98", "Invalid encoding in string. (at offset"},
      {std::string("[1]\0[2]", 7), "unexpected NUL byte (at offset 3)"},
      {std::string(1001, '['), "nesting too deep: more than 1000 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 20));
    SetGlobalBytes("text", c.json);
    // Failure must give exactly two results, nil and the message. select('#') counts them, which a
    // plain comparison with nil would not do.
    EXPECT_EQ(Run("local v, err = json.decode(text) return tostring(v) .. ' ' .. tostring(select('#', json.decode(text)))"),
              "nil 2");
    const std::string err = Run("return select(2, json.decode(text))");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // The deepest accepted nesting.
  SetGlobalBytes("text", std::string(1000, '[') + std::string(1000, ']'));
  // The limit is inclusive: 1000 levels decode to a table, while the 1001 brackets in the cases
  // above are refused.
  EXPECT_EQ(Run("return type(json.decode(text))"), "table");
}

TEST_F(RapidjsonTest, EncodesValuesAsScriptsExpect) {
  const struct {
    const char* value;
    const char* options;
    const char* want;
  } cases[] = {
      {"{1, 2, 3}", "nil", "[1,2,3]"},
      {"{1.0, 0.1, -2.5e-7, 1e300}", "nil", "[1.0,0.1,-2.5e-7,1e300]"},
      {"{math.mininteger, math.maxinteger}", "nil", "[-9223372036854775808,9223372036854775807]"},
      {"'q\"b\\\\n\\n\\1\\127'", "nil", "\"q\\\"b\\\\n\\n\\u0001\x7f\""},
      {"'caf\xc3\xa9'", "nil", "\"caf\xc3\xa9\""},
      {"{}", "nil", "{}"},
      {"{}", "{empty_table_as_array = true}", "[]"},
      {"{a = {}}", "{empty_table_as_array = true}", "{\"a\":[]}"},
      {"json.array()", "nil", "[]"},
      {"json.object({})", "{empty_table_as_array = true}", "{}"},
      {"json.array({'x', 'y'})", "nil", "[\"x\",\"y\"]"},
      {"{json.null, true, false}", "nil", "[null,true,false]"},
      {"{b = 1, a = 2, c = {z = 1, y = {2}}}", "{sort_keys = true}", "{\"a\":2,\"b\":1,\"c\":{\"y\":[2],\"z\":1}}"},
      {"{a = {1, {b = true}}}", "{pretty = true}",
       "{\n    \"a\": [\n        1,\n        {\n            \"b\": true\n        }\n    ]\n}"},
      {"nil", "nil", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Encode(c.value, c.options), c.want);
  }
}

TEST_F(RapidjsonTest, EncodeErrorsNameTheProblem) {
  // A table with a hole or with mixed keys is not taken as an array, so its number keys are
  // reported as bad object keys. json.object({1}) meets the same error because the marker forces
  // an object. The bytes 237 160 128 are ED A0 80, the UTF-8 pattern for the surrogate U+D800. The
  // table that contains itself is stopped by the depth limit.
  const struct {
    const char* value;
    const char* message;
  } cases[] = {
      {"0/0", "cannot encode NaN or infinity"},
      {"{math.huge}", "cannot encode NaN or infinity"},
      {"{x = -math.huge}", "cannot encode NaN or infinity"},
      {"{[1] = 'a', [3] = 'c'}", "object keys must be strings, not number"},
      {"{1, 2, x = 3}", "object keys must be strings, not number"},
      {"{[true] = 1}", "object keys must be strings, not boolean"},
      {"json.object({1})", "object keys must be strings, not number"},
      {"{'\\255'}", "invalid UTF-8 in a string"},
      {"{['\\237\\160\\128'] = 1}", "invalid UTF-8 in an object key"},  // an encoded surrogate
      {"{print}", "cannot encode a value of type function"},
      {"(function() local t = {} t.self = t return t end)()", "nesting too deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_NE(Run(std::string("return select(2, pcall(json.encode, ") + c.value + "))").find(c.message),
              std::string::npos);
    // The same value is encoded again with sorted keys, so that sorting cannot skip a check or
    // change the message.
    EXPECT_NE(Run(std::string("return select(2, pcall(json.encode, ") + c.value + ", {sort_keys = true}))").find(c.message),
              std::string::npos);
  }
}

TEST_F(RapidjsonTest, DecodedTablesRememberObjectOrArray) {
  // Without a remembered kind the empty array under "b" would be written as {}, the default for an
  // empty table.
  SetGlobalBytes("text", R"({"a":{},"b":[],"c":[{}]})");
  EXPECT_EQ(Run("return json.encode(json.decode(text), {sort_keys = true})"), R"({"a":{},"b":[],"c":[{}]})");
  EXPECT_EQ(Run("return getmetatable(json.decode('[]')).__jsontype .. getmetatable(json.decode('{}')).__jsontype"),
            "arrayobject");
  // json.null can also be called like a function, and the call must return the same marker for
  // comparisons with it to work.
  EXPECT_EQ(Run("return tostring(json.null() == json.null)"), "true");
}

TEST_F(RapidjsonTest, LoadAndDumpFiles) {
  hearth::test::TempDir temp;
  const std::string dir = temp.str();
  SetGlobalBytes("dir", dir);
  // Sorted keys make the file text predictable. The value is then read back through json.load, so
  // 2 and x come from the parsed file, not from the table that was dumped.
  EXPECT_EQ(Run("assert(json.dump({b = {1, 2}, a = 'x'}, dir .. '/out.json', {sort_keys = true}))\n"
                "local f = io.open(dir .. '/out.json') local text = f:read('a') f:close()\n"
                "local v = assert(json.load(dir .. '/out.json'))\n"
                "return text .. ' ' .. v.b[2] .. v.a"),
            R"({"a":"x","b":[1,2]} 2x)");
  // out.json is a file, so nothing can be created beneath it. A path that cannot be written gives
  // nil and a message instead of raising.
  EXPECT_EQ(Run("local ok, err = json.dump({}, dir .. '/out.json/inside.json') return tostring(ok) .. ' ' .. tostring(err ~= nil)"),
            "nil true");
  EXPECT_NE(Run("return select(2, json.load(dir .. '/missing.json'))").find("cannot open"), std::string::npos);
  // The text is five bytes long and stops where a value should start, so the offset of 5 is its
  // end.
  hearth::test::WriteFile(dir + "/bad.json", "{\"a\":");
  EXPECT_NE(Run("return select(2, json.load(dir .. '/bad.json'))").find("(at offset 5)"), std::string::npos);
  // A value that cannot be encoded leaves an existing file as it was.
  EXPECT_EQ(Run("return tostring(pcall(json.dump, {0/0}, dir .. '/out.json'))"), "false");
  // Reading x back shows that the failed dump did not truncate the file: encoding has to succeed
  // before the old content is replaced. Unlike a bad path, a bad value raises, which is why pcall
  // gives false.
  EXPECT_EQ(Run("return json.load(dir .. '/out.json').a"), "x");
}

}  // namespace
