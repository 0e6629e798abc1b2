// Bundle files: round trip, byte-identical builds, and every kind of damage refused with a clear error.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/assets/bundle_file.h"
#include "support/test_support.h"

namespace {

using namespace engine;
using hearth::test::TempDir;

// Added out of path order on purpose. Build sorts them to a.json, b.txt, empty.txt, so the data is
// 7 + 3 + 0 bytes and the file's last byte is the final "e" of "bee". The tests below compute
// their edit positions from this layout.
std::string ThreeEntries() {
  BundleWriter w;
  EXPECT_TRUE(w.Add("Assets/Res/b.txt", AssetType::Text, "bee"));
  EXPECT_TRUE(w.Add("Assets/Res/a.json", AssetType::Data, "{\"x\":1}"));
  EXPECT_TRUE(w.Add("Assets/Res/empty.txt", AssetType::Text, ""));
  return w.Build();
}

// Overwrites four bytes in place, low byte first, so 99 becomes 63 00 00 00 and nothing after it
// moves. The caller must make sure that at + 4 is within the string.
void PutLe32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
// Recomputes the table and header CRCs after a deliberate edit, so only the edit is wrong.
void Reseal(std::string& b) {
  // The table size is a 64-bit little-endian value at bytes 16 to 23; reading from the highest
  // byte down lets each step shift the earlier ones up.
  uint64_t tableSize = 0;
  for (int i = 7; i >= 0; --i) tableSize = (tableSize << 8) | static_cast<uint8_t>(b[16 + i]);
  // The table CRC has to be stored first: it lies at bytes 32 to 35, inside the 36 bytes that the
  // header CRC covers. In the other order the header would no longer match.
  PutLe32(b, 32, Crc32(std::string_view(b).substr(BundleFile::kHeaderSize, tableSize)));
  PutLe32(b, 36, Crc32(std::string_view(b).substr(0, 36)));
}

TEST(BundleFile, RoundTripsEntriesSortedByPathAndReadsOnlyTheTableOnOpen) {
  TempDir dir;
  std::string bytes = ThreeEntries();
  hearth::test::WriteFile(dir.path() / "b.bundle", bytes);
  std::string error;
  auto f = BundleFile::Open((dir.path() / "b.bundle").string(), Crc32(bytes), error);
  ASSERT_TRUE(f) << error;
  ASSERT_EQ(f->entries().size(), 3u);
  EXPECT_EQ(f->entries()[0].path, "Assets/Res/a.json");
  EXPECT_EQ(f->entries()[0].type, AssetType::Data);
  EXPECT_EQ(f->entries()[2].path, "Assets/Res/empty.txt");
  std::string out;
  ASSERT_TRUE(f->Read(*f->Find("Assets/Res/b.txt"), out, error)) << error;
  EXPECT_EQ(out, "bee");
  // An empty entry is a successful read, and it replaces the "bee" still in out.
  ASSERT_TRUE(f->Read(*f->Find("Assets/Res/empty.txt"), out, error));
  EXPECT_EQ(out, "");
  EXPECT_EQ(f->Find("Assets/Res/none.txt"), nullptr);
  // Compared with zlib's own crc32, so the engine's checksum is held to the standard one and not
  // just to itself.
  EXPECT_EQ(FileCrc32((dir.path() / "b.bundle").string()), crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                                                  static_cast<uInt>(bytes.size())));
}

// ThreeEntries adds the same three in another order. Comparing whole files also catches
// differences in the header or in unused bytes that reading entries back would miss.
TEST(BundleFile, SameEntriesInAnyOrderGiveTheSameBytes) {
  BundleWriter w;
  w.Add("Assets/Res/empty.txt", AssetType::Text, "");
  w.Add("Assets/Res/a.json", AssetType::Data, "{\"x\":1}");
  w.Add("Assets/Res/b.txt", AssetType::Text, "bee");
  EXPECT_EQ(w.Build(), ThreeEntries());
}

TEST(BundleFile, WriterRefusesPathsOutsideTheFolderAndDuplicates) {
  BundleWriter w;
  EXPECT_TRUE(w.Add("Assets/x.txt", AssetType::Text, "1"));
  // A second entry under a taken path is refused even though its contents differ; it does not
  // replace the first.
  EXPECT_FALSE(w.Add("Assets/x.txt", AssetType::Text, "2"));
  EXPECT_FALSE(w.Add("../x.txt", AssetType::Text, "1"));
  EXPECT_FALSE(w.Add("/etc/passwd", AssetType::Text, "1"));
  EXPECT_FALSE(w.Add("Assets/y.txt", static_cast<AssetType>(77), "1"));
}

TEST(BundleFile, DamagedBundlesAreRefusedWithAClearError) {
  const std::string good = ThreeEntries();
  // Where the table ends and the data begins: the file size less the 10 data bytes.
  const size_t tableEnd = good.size() - 3 - 7;  // data: "{\"x\":1}" "bee" ""
  std::string pathEscape = good;
  {
    size_t at = pathEscape.find("Assets/Res/a.json");
    // The replacement has the same 17 characters as the path it overwrites, so every later field
    // keeps its place. With the CRCs resealed, the path check is what has to refuse it.
    pathEscape.replace(at, 17, "../../Res/a.json.");
    Reseal(pathEscape);
  }
  std::string badType = good;
  {
    // The 4-byte type follows directly after the path's characters.
    size_t at = badType.find("Assets/Res/a.json") + 17;
    PutLe32(badType, at, 99);
    Reseal(badType);
  }
  std::string outside = good;
  {
    // Skips the 16-character path, the 4-byte type and the 8-byte offset. The size goes from 3 to
    // 1000 while the data holds 10 bytes in all.
    size_t at = outside.find("Assets/Res/b.txt") + 16 + 4 + 8;  // its size field
    PutLe32(outside, at, 1000);
    Reseal(outside);
  }
  // This edit and the next are not resealed, so the table CRC and the header CRC are what must
  // catch them. The bad magic also breaks the header CRC, yet "not a bundle" is expected, so the
  // magic has to be checked first.
  std::string flippedTable = good;
  flippedTable[BundleFile::kHeaderSize + 10] ^= 0x20;
  std::string flippedHeader = good;
  flippedHeader[12] ^= 1;
  std::string badMagic = good;
  badMagic[0] = 'X';
  // The CRC is zero in all rows but the last, so the structural checks must find the damage
  // unaided. The length has to match exactly: one extra byte is reported as "truncated" just like
  // a missing one.
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t crc;
    const char* says;
  } cases[] = {
      {"empty file", "", 0, "truncated"},
      {"half a header", good.substr(0, 20), 0, "truncated"},
      {"header only", good.substr(0, BundleFile::kHeaderSize), 0, "truncated"},
      {"table cut short", good.substr(0, BundleFile::kHeaderSize + 8), 0, "truncated"},
      {"data cut short", good.substr(0, tableEnd + 2), 0, "truncated"},
      {"one byte too many", good + "x", 0, "truncated"},
      {"table byte flipped", flippedTable, 0, "corrupt table of contents"},
      {"header byte flipped", flippedHeader, 0, "corrupt header"},
      {"not a bundle", badMagic, 0, "not a bundle"},
      {"entry path leaves the folder", pathEscape, 0, "outside its folder"},
      {"unknown entry type", badType, 0, "unknown type 99"},
      {"entry beyond the data", outside, 0, "outside the data"},
      {"whole-file CRC differs", good, Crc32(good) ^ 1, "CRC"},
  };
  TempDir dir;
  for (auto& c : cases) {
    std::string path = (dir.path() / "x.bundle").string();
    hearth::test::WriteFile(path, c.bytes);
    std::string error;
    EXPECT_EQ(BundleFile::Open(path, c.crc, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    // Cleared so that the message from the file can't satisfy the check on the memory path, which
    // must refuse the same bytes for the same reason.
    error.clear();
    EXPECT_EQ(BundleFile::FromMemory(c.bytes, c.crc, error), nullptr) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << " (memory): " << error;
  }
}

TEST(BundleFile, ADamagedEntryFailsItsReadButNotItsNeighbours) {
  std::string bytes = ThreeEntries();
  // Turns "bee" into "bed". Opening without a whole-file CRC does not look at entry data, so the
  // fault surfaces at Read.
  bytes[bytes.size() - 1] ^= 0x01;  // last byte of "bee"
  std::string error;
  auto f = BundleFile::FromMemory(bytes, 0, error);
  ASSERT_TRUE(f) << error;
  // Starts non-empty to show that a failed read clears the output rather than leaving old contents
  // a caller might use.
  std::string out = "stale";
  EXPECT_FALSE(f->Read(*f->Find("Assets/Res/b.txt"), out, error));
  EXPECT_NE(error.find("CRC mismatch"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(f->Read(*f->Find("Assets/Res/a.json"), out, error));
  EXPECT_EQ(out, "{\"x\":1}");
}

// A file that matches the CRC its catalog recorded can still hold an entry that does not match its own:
// that entry is refused, whether the whole-file check could look at entries in order or not.
TEST(BundleFile, AWholeFileCheckStillRefusesAnEntryThatFailsItsOwnCrc) {
  const std::string good = ThreeEntries();
  const size_t b = good.find("Assets/Res/b.txt") + 16;  // its type; offset, size and CRC follow
  const size_t empty = good.find("Assets/Res/empty.txt") + 20;
  std::string inOrder = good;
  // The stored CRC lies after the type (4), offset (8) and size (8), at 20. The bytes "bee" are
  // intact; only the recorded value is wrong.
  PutLe32(inOrder, b + 20, 12345);
  Reseal(inOrder);
  std::string outOfOrder = inOrder;
  // Table order then gives offsets 0, 7, 0, so walking the entries no longer moves forward through
  // the data. Being empty, the moved entry still reads correctly.
  PutLe32(outOfOrder, empty + 4, 0);  // the empty entry, last in the table, now at the start of the data
  Reseal(outOfOrder);
  TempDir dir;
  for (auto& [name, bytes] : {std::pair{"entries in order", inOrder}, std::pair{"entries out of order", outOfOrder}}) {
    std::string path = (dir.path() / "w.bundle").string();
    hearth::test::WriteFile(path, bytes);
    for (bool fromFile : {true, false}) {
      std::string error;
      // The CRC is taken from the edited bytes, so the whole-file check passes and the open
      // succeeds.
      auto f = fromFile ? BundleFile::Open(path, Crc32(bytes), error) : BundleFile::FromMemory(bytes, Crc32(bytes), error);
      ASSERT_TRUE(f) << name << ": " << error;
      std::string out;
      EXPECT_FALSE(f->Read(*f->Find("Assets/Res/b.txt"), out, error)) << name;
      EXPECT_NE(error.find("CRC mismatch"), std::string::npos) << name << ": " << error;
      EXPECT_TRUE(f->Read(*f->Find("Assets/Res/a.json"), out, error)) << name << ": " << error;
      EXPECT_EQ(out, "{\"x\":1}") << name;
      EXPECT_TRUE(f->Read(*f->Find("Assets/Res/empty.txt"), out, error)) << name << ": " << error;
    }
  }
}

TEST(BundleFile, AFileThatShrinksAfterOpeningFailsReadsCleanly) {
  TempDir dir;
  std::string path = (dir.path() / "s.bundle").string();
  std::string bytes = ThreeEntries();
  hearth::test::WriteFile(path, bytes);
  std::string error;
  auto f = BundleFile::Open(path, 0, error);
  ASSERT_TRUE(f) << error;
  // The length was right when the file was opened, so Read itself must notice the change. Two
  // bytes less leaves only the "b" of "bee".
  std::filesystem::resize_file(path, bytes.size() - 2);
  std::string out;
  EXPECT_FALSE(f->Read(*f->Find("Assets/Res/b.txt"), out, error));
  EXPECT_NE(error.find("shorter"), std::string::npos) << error;
}

}  // namespace
