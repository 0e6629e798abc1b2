// "sproto.core" against byte fixtures worked out by hand from the wire format: a schema bundle, an
// encoded message, integer forms, skips, truncation, zero-packing.
#include <gtest/gtest.h>

#include <string>

#include "engine/lua/modules/sproto_schema.h"
#include "engine/lua/lua_state_fixture.h"

namespace {

using hearth::test::Hex;
using hearth::test::ToHex;

// Two types and one protocol:
//   Phone  { number 0 : string   kind 1 : integer }
//   Person { name 0 : string   id 1 : integer   phones 3 : *Phone }
//   login 1 { request Person   response Phone }
std::string Bundle() {
  // A record starts with a 16-bit little-endian count of descriptors, then the descriptors. Zero
  // means the value is in the data part, an even d holds d/2 - 1 inline, and an odd d skips (d +
  // 1)/2 tags. Here 06 gives 6/2 - 1 = 2, 01 skips one tag and 02 gives 0. Data chunks follow,
  // each after its 32-bit length.
  const std::string fieldNumber =  // name, builtin 2 (string), skip tag 2, tag 0
      Hex("04 00  00 00 06 00 01 00 02 00  06 00 00 00") + "number";
  const std::string fieldKind =  // builtin 0 (integer), tag 1
      Hex("04 00  00 00 02 00 01 00 04 00  04 00 00 00") + "kind";
  // Lengths have to be updated by hand whenever a field changes. The number field takes 2 + 8 + 4
  // + 6 = 20 bytes (14) and kind takes 18 (12); with a 4-byte length before each, the field list
  // is 46 bytes (2e).
  const std::string phone = Hex("02 00  00 00 00 00  05 00 00 00") + "Phone" + Hex("2e 00 00 00") +
                            Hex("14 00 00 00") + fieldNumber + Hex("12 00 00 00") + fieldKind;
  const std::string fieldName = Hex("04 00  00 00 06 00 01 00 02 00  04 00 00 00") + "name";
  const std::string fieldId = Hex("04 00  00 00 02 00 01 00 04 00  02 00 00 00") + "id";
  // The skip stands where builtin would be, because the field refers to a type by its position in
  // the bundle: 0 is Phone. 08 gives tag 3, and the last 04 gives 1, the array flag.
  const std::string fieldPhones =  // skip builtin, type 0, tag 3, array
      Hex("05 00  00 00 01 00 02 00 08 00 04 00  06 00 00 00") + "phones";
  // The field list holds 18, 16 and 22 bytes plus three 4-byte lengths, 68 in total (44).
  const std::string person = Hex("02 00  00 00 00 00  06 00 00 00") + "Person" + Hex("44 00 00 00") +
                             Hex("12 00 00 00") + fieldName + Hex("10 00 00 00") + fieldId + Hex("16 00 00 00") +
                             fieldPhones;
  // The inline values after the name are 1 for the protocol tag, 1 for the request type and 0 for
  // the response type.
  const std::string login = Hex("04 00  00 00 04 00 04 00 02 00  05 00 00 00") + "login";
  // Order matters: Phone comes first and so has index 0, Person has index 1, and the references
  // above rely on that. The type list is 4 + 65 + 4 + 88 = 161 bytes (a1) and the protocol list is
  // 4 + 19 = 23 (17).
  return Hex("02 00  00 00 00 00") + Hex("a1 00 00 00") + Hex("41 00 00 00") + phone + Hex("58 00 00 00") +
         person + Hex("17 00 00 00") + Hex("13 00 00 00") + login;
}

// Person { name = "Al", id = 5, phones = { { number = "1", kind = 70000 } } }
const char* kPersonHex =
    "04 00  00 00 0c 00 01 00 00 00"  // 4 descriptors: name data, id 5 inline, skip tag 2, phones data
    "02 00 00 00 41 6c"               // "Al"
    "17 00 00 00"                     // phones: 23 bytes
    "13 00 00 00"                     //   element: 19 bytes
    "02 00  00 00 00 00"              //     number data, kind data
    "01 00 00 00 31"                  //     "1"
    "04 00 00 00 70 11 01 00";        //     70000 as 32 bits

class SprotoCoreTest : public hearth::test::LuaStateTest {
 protected:
  void SetUp() override {
    LuaStateTest::SetUp();
    SetGlobalBytes("bundle", Bundle());
    // The schema and both types are kept in Lua globals, so the tests can use them across separate
    // Run calls.
    ASSERT_EQ(Run("core = require 'sproto.core'\n"
                  "sp = assert(core.newproto(bundle))\n"
                  "Person = assert(core.querytype(sp, 'Person'))\n"
                  "Phone = assert(core.querytype(sp, 'Phone'))\n"
                  "return 'ok'"),
              "ok");
  }
};

TEST_F(SprotoCoreTest, ReadsTheHandWrittenBundle) {
  EXPECT_EQ(Run("return core.querytype(sp, 'Nobody')"), "nil");
  EXPECT_EQ(Run("local tag, req, resp = core.protocol(sp, 'login')\n"
                "return tag .. ' ' .. tostring(req) .. ' ' .. tostring(resp)"),
            "1 sproto type Person sproto type Phone");
  // The lookup works both ways: a name gives the tag first, and a tag gives the name first, each
  // followed by the request and response types.
  EXPECT_EQ(Run("local name, req = core.protocol(sp, 1) return name .. ' ' .. tostring(req)"), "login sproto type Person");
  // An unknown tag gives no results at all rather than nil, which only a count of the results can
  // show.
  EXPECT_EQ(Run("return select('#', core.protocol(sp, 2))"), "0");
  // dumpproto both prints its text and returns it. Capturing starts before the call, and the
  // printed text must equal the returned one.
  testing::internal::CaptureStdout();
  const std::string dump = Run("return core.dumpproto(sp)");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), dump);
  EXPECT_NE(dump.find("phones (3) *Phone"), std::string::npos) << dump;
  EXPECT_NE(dump.find("login (1) request:Person response:Phone"), std::string::npos) << dump;
}

TEST_F(SprotoCoreTest, EncodesToTheHandWorkedBytesAndBack) {
  const std::string bytes = Run("return core.encode(Person, {name = 'Al', id = 5, phones = {{number = '1', kind = 70000}}})");
  EXPECT_EQ(ToHex(bytes), ToHex(Hex(kPersonHex)));
  SetGlobalBytes("msg", Hex(kPersonHex));
  // The bytes used come to 43: a header of 10, then 4 + 2 for the name and 4 + 23 for the phones.
  EXPECT_EQ(Run("local t, used = core.decode(Person, msg)\n"
                "return string.format('%s %s %d %s %s %d', t.name, math.type(t.id), t.id, t.phones[1].number,"
                "  math.type(t.phones[1].kind), t.phones[1].kind) .. ' ' .. used .. ' ' .. #t.phones"),
            "Al integer 5 1 integer 70000 43 1");
}

// An inline value v is stored as (v + 1) * 2 in 16 bits: 0x7ffe becomes fffe, while 0x7fff would
// need 0x10000 and moves to the data part. Negative numbers do not go inline. The 4-byte form is
// signed, so it covers -2147483648 to 2147483647, and 2147483648 already takes 8 bytes.
TEST_F(SprotoCoreTest, IntegersTakeTheSmallestForm) {
  // Phone { kind = v }: tag 0 absent, so a skip descriptor (01 00) comes before kind.
  const struct {
    const char* value;
    const char* hex;
  } cases[] = {
      {"0", "02 00 01 00 02 00"},
      {"0x7ffe", "02 00 01 00 fe ff"},  // the largest inline value
      {"0x7fff", "02 00 01 00 00 00  04 00 00 00 ff 7f 00 00"},
      {"-1", "02 00 01 00 00 00  04 00 00 00 ff ff ff ff"},
      {"-2147483648", "02 00 01 00 00 00  04 00 00 00 00 00 00 80"},
      {"2147483647", "02 00 01 00 00 00  04 00 00 00 ff ff ff 7f"},
      {"2147483648", "02 00 01 00 00 00  08 00 00 00 00 00 00 80 00 00 00 00"},
      {"math.mininteger", "02 00 01 00 00 00  08 00 00 00 00 00 00 00 00 00 00 80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ToHex(Run(std::string("return core.encode(Phone, {kind = ") + c.value + "})")), ToHex(Hex(c.hex)));
    SetGlobalBytes("msg", Hex(c.hex));
    EXPECT_EQ(Run(std::string("local t = core.decode(Phone, msg) return t.kind == ") + c.value +
                  " and math.type(t.kind) == 'integer'"),
              "true");
  }
}

TEST_F(SprotoCoreTest, DecodeSkipsUnknownTagsAndFillsAGivenTable) {
  // number (tag 0), a skip of tags 1..4, then tag 5 that this schema does not know, then trailing bytes.
  SetGlobalBytes("msg", Hex("03 00  00 00 07 00 00 00  01 00 00 00 31  02 00 00 00 7a 7a  ee ee"));
  // The message has no kind, so the 9 already in the table stays. The descriptor 07 skips (7 +
  // 1)/2 = 4 tags. The chunk for tag 5 is stepped over but still counts as used: 8 + 5 + 6 = 19,
  // without the two trailing bytes.
  EXPECT_EQ(Run("local into = {kind = 9}\n"
                "local t, used = core.decode(Phone, msg, into)\n"
                "return tostring(t == into) .. ' ' .. t.number .. ' ' .. t.kind .. ' ' .. used"),
            "true 1 9 19");
}

TEST_F(SprotoCoreTest, EveryTruncationOfAMessageIsAnError) {
  const std::string full = Hex(kPersonHex);
  // The loop stops one byte short of the full message, so each length tried is incomplete, zero
  // included. rfind with position 0 tests that the message starts with the given prefix.
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    SetGlobalBytes("msg", full.substr(0, n));
    EXPECT_EQ(Run("return select(2, pcall(core.decode, Person, msg))").rfind("sproto decode:", 0), 0u);
  }
  // A field count far beyond the bytes, and a wrongly sized integer.
  SetGlobalBytes("msg", Hex("ff ff 00 00"));
  // The count ffff promises 65535 descriptors, 131070 bytes, with only two present; the header has
  // to be checked before it is walked.
  EXPECT_NE(Run("return select(2, pcall(core.decode, Person, msg))").find("truncated header"), std::string::npos);
  // The chunk itself is complete, but an integer takes 4 or 8 bytes and this one declares 3.
  SetGlobalBytes("msg", Hex("02 00 01 00 00 00  03 00 00 00 01 02 03"));
  EXPECT_NE(Run("return select(2, pcall(core.decode, Phone, msg))").find("bad size"), std::string::npos);
}

TEST_F(SprotoCoreTest, WrongValuesAreNamedInTheError) {
  // The error names the type that owns the field, so a bad value inside a phone is reported as
  // Phone.kind and not as part of Person.phones. 1.5 is refused with "not number" because it has
  // no integer value.
  const struct {
    const char* table;
    const char* message;
  } cases[] = {
      {"{id = 'x'}", "Person.id must be an integer, not string"},
      {"{id = 1.5}", "Person.id must be an integer, not number"},
      {"{name = {}}", "Person.name must be a string, not table"},
      {"{phones = 3}", "Person.phones must be a table, not number"},
      {"{phones = {7}}", "Person.phones must be a table of structs, not number"},
      {"{phones = {{kind = true}}}", "Phone.kind must be an integer, not boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_NE(Run(std::string("return select(2, pcall(core.encode, Person, ") + c.table + "))").find(c.message),
              std::string::npos);
  }
  // A script's __index is honoured, and an error it raises comes through as a Lua error.
  EXPECT_EQ(ToHex(Run("return core.encode(Phone, setmetatable({}, {__index = function(_, k) if k == 'kind' then return 0 end end}))")),
            "02 00 01 00 02 00");
  EXPECT_NE(Run("return select(2, pcall(core.encode, Phone, setmetatable({}, {__index = function() error('boom') end})))").find("boom"),
            std::string::npos);
}

TEST_F(SprotoCoreTest, ProtocolObjectsLiveAsLongAsTheirTypes) {
  // Deleting makes the protocol object unusable at once, so querytype fails, but a type taken from
  // it earlier must keep the schema alive through two collections. The six bytes are the count,
  // the skip for number and kind held inline.
  EXPECT_EQ(Run("local sp2 = core.newproto(bundle)\n"
                "local t = core.querytype(sp2, 'Phone')\n"
                "core.deleteproto(sp2)\n"
                "collectgarbage() collectgarbage()\n"
                "local ok = pcall(core.querytype, sp2, 'Phone')\n"
                "return tostring(ok) .. ' ' .. #core.encode(t, {kind = 1})"),
            "false 6");
  EXPECT_EQ(Run("core.saveproto(sp, 3) local again = core.loadproto(3)\n"
                "return tostring(core.querytype(again, 'Person'))"),
            "sproto type Person");
  // A slot in range that holds nothing and a slot number out of range are told apart: 4 is merely
  // not saved, while 16 is refused even for saving.
  EXPECT_NE(Run("return select(2, pcall(core.loadproto, 4))").find("not saved"), std::string::npos);
  EXPECT_NE(Run("return select(2, pcall(core.saveproto, sp, 16))").find("out of range"), std::string::npos);
}

TEST_F(SprotoCoreTest, DefaultGivesEveryFieldItsZeroValue) {
  // %q puts quotes around the name, so an empty string shows up in the result as "" instead of
  // vanishing.
  EXPECT_EQ(Run("local d = core.default(Person)\n"
                "return string.format('%q %s %s %d', d.name, math.type(d.id), type(d.phones), #d.phones)"),
            "\"\" integer table 0");
  EXPECT_EQ(Run("local d = core.default(Phone) return d.kind == 0 and d.number == ''"), "true");
}

TEST(SprotoSchema, DamagedBundlesAreRefused) {
  // Each bundle keeps its outer lengths consistent, except where a length is the thing being
  // tested, so parsing gets as far as the intended error. For the unknown type, 0a gives 10/2 - 1
  // = 4 while the bundle has one type, index 0. The chunk past the end declares 16 bytes and holds
  // one.
  const struct {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "truncated schema header"},
      {"header without descriptors", Hex("01 00"), "truncated schema header"},
      {"data chunk past the end", Hex("01 00 00 00 10 00 00 00 01"), "damaged schema"},
      {"field of an unknown type",
       // type "T" with one field: skip tags 0-1, type (tag 2) = 4, tag (tag 3) = 0
       Hex("01 00 00 00  1f 00 00 00  1b 00 00 00  02 00 00 00 00 00  01 00 00 00") + "T" +
           Hex("0c 00 00 00  08 00 00 00  03 00 03 00 0a 00 02 00"),
       "refers to no type"},
      {"type name with a NUL byte", Hex("01 00 00 00  0e 00 00 00  0a 00 00 00  01 00 00 00  02 00 00 00 54 00"),
       "type name is not a string (or holds a NUL byte)"},
      {"field without a tag",
       // type "T" with one field: skip tag 0, builtin (tag 1) = 0, no tag 3
       Hex("01 00 00 00  1d 00 00 00  19 00 00 00  02 00 00 00 00 00  01 00 00 00") + "T" +
           Hex("0a 00 00 00  06 00 00 00  02 00 01 00 02 00"),
       "has no tag"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::lua::sproto::Schema schema;
    std::string error;
    EXPECT_FALSE(engine::lua::sproto::ParseSchema(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                                  schema, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(SprotoPack, PacksAndUnpacksHandWorkedGroups) {
  // Packing works on groups of 8 bytes. A mask byte has one bit for each nonzero byte, lowest bit
  // first, and only those bytes follow: nonzero at 0, 4 and 6 gives 1 + 16 + 64 = 51 in hex. A
  // full group opens a raw run, written as ff, the number of groups less one, then the bytes. An
  // open run also takes a group with a single zero, where the mask would save nothing.
  const struct {
    const char* what;
    const char* plain;
    const char* packed;
    const char* unpacked;  // what unpacking gives back: padded to whole groups
  } cases[] = {
      {"two sparse groups", "08 00 00 00 03 00 02 00  19 00 00 00 aa 01 00 00", "51 08 03 02  31 19 aa 01",
       "08 00 00 00 03 00 02 00  19 00 00 00 aa 01 00 00"},
      {"all zero group", "00 00 00 00 00 00 00 00", "00", "00 00 00 00 00 00 00 00"},
      {"short last group is padded", "01 02 03", "07 01 02 03", "01 02 03 00 00 00 00 00"},
      {"full group opens a raw run that takes a group with one zero",
       "01 02 03 04 05 06 07 08  01 02 03 04 05 06 07 00  00 00 00 00 00 00 00 05",
       "ff 01  01 02 03 04 05 06 07 08  01 02 03 04 05 06 07 00  80 05",
       "01 02 03 04 05 06 07 08  01 02 03 04 05 06 07 00  00 00 00 00 00 00 00 05"},
      {"a group with two zeros stays masked when no run is open", "01 02 03 04 05 06 00 00", "3f 01 02 03 04 05 06",
       "01 02 03 04 05 06 00 00"},
      {"a short group inside a run is padded raw", "01 02 03 04 05 06 07 08  09 0a 0b 0c 0d 0e 0f",
       "ff 01  01 02 03 04 05 06 07 08  09 0a 0b 0c 0d 0e 0f 00",
       "01 02 03 04 05 06 07 08  09 0a 0b 0c 0d 0e 0f 00"},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string plain = Hex(c.plain);
    const std::string packed = engine::lua::sproto::Pack(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
    EXPECT_EQ(ToHex(packed), ToHex(Hex(c.packed)));
    std::string out;
    ASSERT_TRUE(engine::lua::sproto::Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out));
    // The comparison is with unpacked and not with plain, since the packed form does not record
    // how many bytes of the last group were padding.
    EXPECT_EQ(ToHex(out), ToHex(Hex(c.unpacked)));
  }
}

TEST(SprotoPack, RawRunsHoldAtMost256Groups) {
  // The run length is one byte holding the count less one, so ff means 256 groups and the 257th
  // needs a run of its own. No byte is zero, so each group is full. The size is 2 + 2048 + 2 + 8 =
  // 2060.
  const std::string plain(257 * 8, '\x11');
  const std::string packed = engine::lua::sproto::Pack(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
  ASSERT_EQ(packed.size(), 2 + 256 * 8 + 2 + 8u);
  EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0xff);
  EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0xff);  // 256 groups
  EXPECT_EQ(static_cast<uint8_t>(packed[2 + 256 * 8]), 0xff);
  EXPECT_EQ(static_cast<uint8_t>(packed[3 + 256 * 8]), 0x00);  // then 1 group
  std::string out;
  ASSERT_TRUE(engine::lua::sproto::Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out));
  EXPECT_EQ(out, plain);
}

TEST(SprotoPack, TruncatedPackedStreamsAreRefused) {
  // In order: a run without its length byte, a run of one group with 3 of its 8 bytes, a mask with
  // two bits set but one byte after it, and a run of two groups with only one present.
  for (const char* hex : {"ff", "ff 00 01 02 03", "03 01", "ff 01 01 02 03 04 05 06 07 08"}) {
    SCOPED_TRACE(hex);
    const std::string packed = Hex(hex);
    std::string out;
    EXPECT_FALSE(engine::lua::sproto::Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), out));
  }
}

TEST_F(SprotoCoreTest, PackAndUnpackFromLua) {
  SetGlobalBytes("msg", Hex(kPersonHex));
  // The 43 bytes come back as 48, padded to whole groups. decode still reports 43 used, so the
  // padding does no harm.
  EXPECT_EQ(Run("local p = core.pack(msg)\n"
                "local u = core.unpack(p)\n"
                "local t, used = core.decode(Person, u)\n"
                "return string.format('%d %d %s %d', #u % 8, used, t.name, t.phones[1].kind)"),
            "0 43 Al 70000");
  EXPECT_NE(Run("return select(2, pcall(core.unpack, '\\255'))").find("truncated"), std::string::npos);
}

}  // namespace
