/*
 * Exercises the LZMA container code in both of its forms: file to file, which packs bytes as they
 * are, and in memory, which shifts them by a configured offset before packing and back after
 * unpacking. Containers come from generated text, packed here or by the xz tool, and are then
 * round-tripped or damaged in header or stream. The 13-byte header is one properties byte, four
 * bytes of dictionary size and eight of uncompressed size, little-endian, and the tests patch it
 * by position. Size limit and offset are process-wide settings, so tests that change them hold a
 * guard that restores them.
 */
#include "host/net/lzma_sdk.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "host/common/build_settings.h"
#include "host/net/lzma_container.h"
#include "support/test_support.h"

namespace {

// Groups a shell line so that its own redirections survive the capture that RunCommand adds.
std::string Group(const std::string& cmd) { return "{ " + cmd + "; }"; }

using Common::Utils::Bytes;
using Common::Utils::Lzma::LzmaError;
using hearth::test::ReadFile;
using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;
namespace fs = std::filesystem;

// Makes repeatable, compressible text of exactly n bytes. The same n and seed give the same
// string, so a test can call this again instead of keeping a copy. Taking mt19937's output by
// modulo keeps the text equal across standard libraries, which a distribution object would not.
std::string Words(size_t n, unsigned seed = 5) {
  static const char* words[] = {"furniture", "room", "pet", "season", "light", "skin", "tilemap", "scratch",
                                "dialogue", "tween", "camera", "gacha", "spring", "summer", "autumn", "winter"};
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(n + 16);
  while (s.size() < n) {
    s += words[rng() % 16];
    s += (rng() % 12 == 0) ? '\n' : ' ';
  }
  // The loop can overshoot by part of a word and a separator; this cuts the excess. For n of 0 the
  // loop is skipped and the text is empty.
  s.resize(n);
  return s;
}

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }
std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(root)) out.push_back(e.path().filename().string());
  // directory_iterator promises no order, so the names are sorted before tests compare them.
  // Comparing the whole listing also exposes a temporary file left behind.
  std::sort(out.begin(), out.end());
  return out;
}

// Keeps a copy of the settings and puts it back on scope exit, also when a failed ASSERT returns
// early, so a changed limit or offset does not reach later tests.
class SettingsGuard {
 public:
  SettingsGuard() : saved_(Game::BuildSettings::Current()) {}
  ~SettingsGuard() { Game::BuildSettings::Set(saved_); }

 private:
  Game::BuildSettings saved_;
};

// Overwrites the size in bytes 5 to 12, lowest byte first, so the container must already hold a
// full header. 100000 (0x186a0) becomes a0 86 01 and five zeros; -1 becomes eight ff bytes.
void PutSize(Bytes& container, int64_t size) {
  for (int i = 0; i < 8; ++i) container[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(size) >> (8 * i));
}

// The container of raw bytes, without the scramble.
Bytes Container(const std::string& plain) {
  TempDir tmp;
  WriteFile(tmp.path() / "in", plain);
  LZMASDK::CompressFileLZMA((tmp.path() / "in").string(), (tmp.path() / "out").string());
  return B(ReadFile(tmp.path() / "out"));
}

// Decoding a container in memory without the scramble's effect: the memory form unscrambles, so scramble first.
Bytes Unscrambled(const Bytes& container) {
  // The decoder has already subtracted the offset, so adding it back yields the bytes as packed.
  // This needs bytes that the subtraction really changed: with an offset of 7, '\n' (10) goes to 3
  // and back to 10, but a 6 would stay 6 and come out as 13.
  Bytes out = LZMASDK::DecompressMemoryZMA(container);
  return LZMASDK::BitOperation(out, LZMASDK::OFFSET());
}

TEST(LZMASDK, HeaderCarriesTheEncoderSettings) {
  const Bytes c = Container("hello hello hello");
  ASSERT_GE(c.size(), 13u);
  // The properties byte is (pb * 5 + lp) * 9 + lc, so 93 means pb 2, lp 0, lc 3: (2 * 5 + 0) * 9 +
  // 3.
  EXPECT_EQ(c[0], 93);
  EXPECT_EQ(c[1] | c[2] << 8 | c[3] << 16 | c[4] << 24, 4 << 20);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c[5 + i], i == 0 ? 17 : 0);
}

TEST(LZMASDK, FileRoundTripOfManySizes) {
  TempDir tmp;
  // The sizes take in the empty file and a single byte, and go up to 3 MiB, still below the 4 MiB
  // dictionary. Each round overwrites the files of the round before.
  for (size_t n : {0u, 1u, 13u, 4096u, 100000u, 3u << 20}) {
    const std::string plain = Words(n, static_cast<unsigned>(n));
    WriteFile(tmp.path() / "in", plain);
    LZMASDK::CompressFileLZMA((tmp.path() / "in").string(), (tmp.path() / "in.7z").string());
    LZMASDK::DecompressFileLZMA((tmp.path() / "in.7z").string(), (tmp.path() / "back").string());
    // Compared inside EXPECT_TRUE so that a failure prints the size and not megabytes of text.
    EXPECT_TRUE(ReadFile(tmp.path() / "back") == plain) << n;
  }
  EXPECT_EQ(Listing(tmp.path()), (std::vector<std::string>{"back", "in", "in.7z"}));
}

TEST(LZMASDK, MemoryFormsScrambleAndRoundTrip) {
  TempDir tmp;
  const std::string plain = Words(200000);
  Bytes data = B(plain);
  const Bytes packed = LZMASDK::CompressMemoryLZMA(data);
  EXPECT_NE(S(data), plain);  // scrambled in place
  EXPECT_TRUE(S(LZMASDK::DecompressMemoryZMA(packed)) == plain);

  // A fresh copy is needed because the first call shifted its argument in place; packing that
  // buffer again would shift it twice.
  Bytes data2 = B(plain);
  LZMASDK::CompressMemoryLZMA(data2, (tmp.path() / "packed").string());
  EXPECT_TRUE(ReadFile(tmp.path() / "packed") == S(packed));
  // The file form of the container holds the scrambled bytes.
  LZMASDK::DecompressFileLZMA((tmp.path() / "packed").string(), (tmp.path() / "scrambled").string());
  EXPECT_TRUE(ReadFile(tmp.path() / "scrambled") == S(data2));

  Bytes empty;
  const Bytes packedEmpty = LZMASDK::CompressMemoryLZMA(empty);
  EXPECT_TRUE(LZMASDK::DecompressMemoryZMA(packedEmpty).empty());
}

TEST(LZMASDK, WhatItWritesXzReads) {
  TempDir tmp;
  const std::string plain = Words(2 << 20);
  WriteFile(tmp.path() / "in", plain);
  LZMASDK::CompressFileLZMA((tmp.path() / "in").string(), (tmp.path() / "ours.lzma").string());
  auto r = RunCommand(Group("xz --format=lzma -dc " + Q(tmp.path() / "ours.lzma") + " > " + Q(tmp.path() / "xz-out")));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(ReadFile(tmp.path() / "xz-out") == plain);

  // The memory form too: xz gives back the scrambled bytes.
  Bytes data = B(plain);
  LZMASDK::CompressMemoryLZMA(data, (tmp.path() / "mem.lzma").string());
  r = RunCommand(Group("xz --format=lzma -dc " + Q(tmp.path() / "mem.lzma") + " > " + Q(tmp.path() / "xz-mem")));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(ReadFile(tmp.path() / "xz-mem") == S(data));
}

TEST(LZMASDK, WhatXzWritesItReads) {
  TempDir tmp;
  const std::string plain = Words(1 << 20, 9);
  WriteFile(tmp.path() / "plain", plain);
  // xz writes the size as unknown (-1) and ends the stream with an end marker.
  auto r = RunCommand(Group("xz --format=lzma -c " + Q(tmp.path() / "plain") + " > " + Q(tmp.path() / "xz.lzma")));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Bytes xzc = B(ReadFile(tmp.path() / "xz.lzma"));
  ASSERT_GE(xzc.size(), 13u);
  // Confirms that xz really left the size unknown; otherwise the decodes below would not exercise
  // the end marker.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(xzc[5 + i], 0xff);
  LZMASDK::DecompressFileLZMA((tmp.path() / "xz.lzma").string(), (tmp.path() / "back").string());
  EXPECT_TRUE(ReadFile(tmp.path() / "back") == plain);
  EXPECT_TRUE(S(Unscrambled(xzc)) == plain);

  // Packed content made with xz from scrambled text reads back as the text.
  Bytes scrambled = B(plain);
  // Applies by hand the same shift that the in-memory compressor makes, so the in-memory decoder
  // can undo it on a stream it did not produce.
  LZMASDK::BitOperation(scrambled, LZMASDK::OFFSET());
  WriteFile(tmp.path() / "scrambled", S(scrambled));
  r = RunCommand(Group("xz --format=lzma -c " + Q(tmp.path() / "scrambled") + " > " + Q(tmp.path() / "s.lzma")));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(S(LZMASDK::DecompressMemoryZMA(B(ReadFile(tmp.path() / "s.lzma")))) == plain);

  // A known size with an end marker right after it is accepted too.
  Bytes sized = xzc;
  PutSize(sized, static_cast<int64_t>(plain.size()));
  EXPECT_TRUE(S(Unscrambled(sized)) == plain);
}

TEST(LZMASDK, HonoursOtherPropertiesInTheHeader) {
  TempDir tmp;
  const std::string plain = Words(300000, 4);
  WriteFile(tmp.path() / "plain", plain);
  // The expected byte follows from the options as (pb * 5 + lp) * 9 + lc: 18 is (0 * 5 + 2) * 9 +
  // 0, 184 is (4 * 5 + 0) * 9 + 4, and 55 is (1 * 5 + 1) * 9 + 1.
  struct Case { const char* opts; uint8_t props; };
  for (const Case& c : {Case{"dict=64KiB,lc=0,lp=2,pb=0", 18}, Case{"dict=1MiB,lc=4,lp=0,pb=4", 184},
                        Case{"dict=4KiB,lc=1,lp=1,pb=1", 55}, Case{"preset=0", 93}}) {
    auto r = RunCommand(Group(std::string("xz --format=lzma --lzma1=") + c.opts + " -c " + Q(tmp.path() / "plain") + " > " +
                        Q(tmp.path() / "o.lzma")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const Bytes packed = B(ReadFile(tmp.path() / "o.lzma"));
    ASSERT_GE(packed.size(), 13u);
    EXPECT_EQ(packed[0], c.props) << c.opts;
    EXPECT_TRUE(S(Unscrambled(packed)) == plain) << c.opts;
  }
}

TEST(LZMASDK, TrailingBytesAfterTheStatedSizeAreIgnored) {
  Bytes c = Container(Words(5000));
  c.insert(c.end(), {'j', 'u', 'n', 'k'});
  EXPECT_TRUE(S(Unscrambled(c)) == Words(5000));
}

// Matches on part of the message, so a container rejected for another reason than the intended one
// fails the test. An exception of another type is not caught here and fails the test too. The
// failures are non-fatal, so loops over several containers carry on.
void ExpectLzmaError(const Bytes& container, const std::string& part) {
  try {
    LZMASDK::DecompressMemoryZMA(container);
    ADD_FAILURE() << "no error, expected one mentioning " << part;
  } catch (const LzmaError& e) {
    EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
  }
}

TEST(LZMASDK, DamagedContainersAreCleanErrors) {
  SettingsGuard guard;
  const std::string plain = Words(100000);
  const Bytes good = Container(plain);
  for (size_t n = 0; n < 13; ++n) ExpectLzmaError(Bytes(good.begin(), good.begin() + n), "header needs 13 bytes");

  Bytes props = good;
  // With lc up to 8 and lp and pb up to 4, the highest byte that decodes is (4 * 5 + 4) * 9 + 8 =
  // 224, which makes 225 the first invalid one.
  props[0] = 225;
  ExpectLzmaError(props, "invalid properties byte 225");
  props[0] = 255;
  ExpectLzmaError(props, "invalid properties byte 255");
  props[0] = 13;  // lc 4, lp 1
  ExpectLzmaError(props, "lc + lp must be at most 4");

  Bytes dict = good;
  dict[1] = dict[2] = dict[3] = dict[4] = 0xff;
  ExpectLzmaError(dict, "dictionary size 4294967295 is out of range");

  Bytes negative = good;
  // -2 rather than -1, because -1 is the mark for an unknown size and would be accepted as such.
  PutSize(negative, -2);
  ExpectLzmaError(negative, "invalid uncompressed size -2");

  Bytes absurd = good;
  PutSize(absurd, int64_t{1} << 40);
  ExpectLzmaError(absurd, "larger than the limit");
}

TEST(LZMASDK, TheSizeLimitIsASetting) {
  SettingsGuard guard;
  const std::string plain = Words(100000);
  const Bytes good = Container(plain);
  Game::BuildSettings small = Game::BuildSettings::Current();
  small.lzmaMaxSize = 50000;
  Game::BuildSettings::Set(small);
  // The header alone states 100000 bytes, so this message comes from the stated size and not from
  // counting output.
  ExpectLzmaError(good, "stated uncompressed size 100000 is larger than the limit of 50000 bytes");
  // With an unknown size the limit bounds what the stream may yield.
  TempDir tmp;
  WriteFile(tmp.path() / "p", plain);
  auto r = RunCommand(Group("xz --format=lzma -c " + Q(tmp.path() / "p") + " > " + Q(tmp.path() / "p.lzma")));
  ASSERT_EQ(r.exitCode, 0);
  ExpectLzmaError(B(ReadFile(tmp.path() / "p.lzma")), "yields more than the limit of 50000 bytes");
  EXPECT_THROW(LZMASDK::DecompressFileLZMA((tmp.path() / "p.lzma").string(), (tmp.path() / "out").string()),
               LzmaError);
  EXPECT_FALSE(fs::exists(tmp.path() / "out"));
}

TEST(LZMASDK, StreamsShorterThanTheirHeaderSaysAreCleanErrors) {
  const std::string plain = Words(100000);
  const Bytes good = Container(plain);
  Bytes longer = good;
  PutSize(longer, 100000 + 1000);
  ExpectLzmaError(longer, "of the stated 101000 bytes");
  // A stated size near the limit with a tiny stream: an error, without memory of that size being taken.
  Bytes huge = Container("tiny");
  // Only the header lies here: the stream still holds four bytes of text, so a decoder that
  // reserved the stated size up front would ask for almost 1 GiB.
  PutSize(huge, (int64_t{1} << 30) - 1);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  ExpectLzmaError(huge, "truncated stream");
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is the peak of the whole process, so the difference counts only growth beyond
  // earlier tests' peak; 64 * 1024 KiB is 64 MiB.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // KiB

  // The cuts run from a single missing byte down to 14, the header and one stream byte, and 13, a
  // whole header with no stream at all.
  for (size_t cut : {good.size() - 1, good.size() - 5, good.size() / 2, size_t{14}, size_t{13}}) {
    ExpectLzmaError(Bytes(good.begin(), good.begin() + cut), "truncated stream");
  }
  // The size said unknown, but the stream has no end marker.
  Bytes unknown = good;
  PutSize(unknown, -1);
  ExpectLzmaError(unknown, "no end marker");
  // Damage in the middle of the stream.
  Bytes damaged = good;
  // Starts well past the 13-byte header, so the header checks pass and the decoder itself must
  // notice. Only the error type is checked, since flipped bits can surface as different faults.
  for (size_t i = 200; i < 260; ++i) damaged[i] ^= 0xa5;
  EXPECT_THROW(LZMASDK::DecompressMemoryZMA(damaged), LzmaError);
}

TEST(LZMASDK, FailedFileDecodingWritesNothing) {
  TempDir tmp;
  const std::string plain = Words(300000);
  const Bytes good = Container(plain);
  const auto out = tmp.path() / "out.json";
  std::vector<Bytes> bad;
  bad.push_back(Bytes(good.begin(), good.begin() + 7));
  bad.push_back(Bytes(good.begin(), good.begin() + good.size() / 2));
  Bytes p = good;
  p[0] = 230;
  bad.push_back(p);
  Bytes longer = good;
  PutSize(longer, 300001);
  bad.push_back(longer);
  Bytes absurd = good;
  PutSize(absurd, int64_t{1} << 40);
  bad.push_back(absurd);
  Bytes dict = good;
  // This is the dictionary size's top byte. The 4 MiB already there stays, so the field reads
  // 0x80400000.
  dict[4] = 0x80;  // 2 GiB
  bad.push_back(dict);
  Bytes lclp = good;
  lclp[0] = 13;
  bad.push_back(lclp);
  for (const auto& b : bad) {
    WriteFile(tmp.path() / "in.7z", S(b));
    EXPECT_THROW(LZMASDK::DecompressFileLZMA((tmp.path() / "in.7z").string(), out.string()), LzmaError);
    EXPECT_FALSE(fs::exists(out));
    // An earlier output stays as it was.
    WriteFile(out, "previous");
    EXPECT_THROW(LZMASDK::DecompressFileLZMA((tmp.path() / "in.7z").string(), out.string()), LzmaError);
    EXPECT_EQ(ReadFile(out), "previous");
    // Clears the earlier output so that the next container again starts with no file at that path.
    fs::remove(out);
  }
  EXPECT_EQ(Listing(tmp.path()), std::vector<std::string>{"in.7z"});

  // A missing input, a missing output folder.
  EXPECT_THROW(LZMASDK::DecompressFileLZMA((tmp.path() / "none").string(), out.string()), std::system_error);
  EXPECT_THROW(LZMASDK::CompressFileLZMA((tmp.path() / "none").string(), out.string()), std::system_error);
  WriteFile(tmp.path() / "in.7z", S(good));
  EXPECT_THROW(LZMASDK::DecompressFileLZMA((tmp.path() / "in.7z").string(), (tmp.path() / "no/dir/out").string()),
               std::system_error);
  EXPECT_EQ(Listing(tmp.path()), std::vector<std::string>{"in.7z"});
}

TEST(LZMASDK, AWriteFailureWhileDecodingLeavesNothing) {
  TempDir tmp;
  const std::string plain = Words(1 << 20);
  WriteFile(tmp.path() / "in.7z", S(Container(plain)));
  // Going over the file size limit raises SIGXFSZ, which by default ends the process; ignored, the
  // write fails with an error that the code can report.
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit lim = old;
  // Only the soft limit is lowered, so it can be raised again below. The input was written before
  // this, and the 1 MiB of output cannot fit in 256 KiB.
  lim.rlim_cur = 256 * 1024;
  setrlimit(RLIMIT_FSIZE, &lim);
  EXPECT_THROW(LZMASDK::DecompressFileLZMA((tmp.path() / "in.7z").string(), (tmp.path() / "out").string()),
               std::system_error);
  // The limit and the handler belong to the whole process, so they are restored before anything
  // else. EXPECT_THROW does not leave the test on failure, so this line is reached either way.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(Listing(tmp.path()), std::vector<std::string>{"in.7z"});
}

TEST(LZMASDK, BitOperation) {
  SettingsGuard guard;
  Game::BuildSettings s = Game::BuildSettings::Current();
  s.lzmaOffset = 7;
  Game::BuildSettings::Set(s);
  EXPECT_EQ(LZMASDK::OFFSET(), 7);
  Bytes empty;
  EXPECT_EQ(&LZMASDK::BitOperation(empty, 7), &empty);
  Bytes b = {0, 6, 7, 100, 248, 249, 255};
  const Bytes orig = b;
  EXPECT_EQ(LZMASDK::BitOperation(b, 0), orig);
  // Each call changes b in place, so the next starts from this result. 248 + 7 just fits in a byte
  // and becomes 255, while 249 and 255 would pass it and are left alone.
  EXPECT_EQ(LZMASDK::BitOperation(b, 7), (Bytes{7, 13, 14, 107, 255, 249, 255}));
  EXPECT_EQ(LZMASDK::BitOperation(b, -7), (Bytes{0, 6, 7, 100, 248, 242, 248}));  // 249 and 255 do not survive
  Bytes c = {0, 6, 7, 100, 250};
  // Going down, bytes below 7 stay as they are: 0 and 6 are kept, and 7 becomes 0.
  EXPECT_EQ(LZMASDK::BitOperation(c, -7), (Bytes{0, 6, 0, 93, 243}));
  Bytes d = {240, 10};
  // The configured offset is still 7 while the argument is 20. 240 is shifted although 260 does
  // not fit, and wraps to 4, so the argument does not set the bound here.
  EXPECT_EQ(LZMASDK::BitOperation(d, 20), (Bytes{4, 30}));  // modulo 256

  // Every 7-bit text survives +K then -K for K up to 128.
  Bytes ascii(128);
  for (int i = 0; i < 128; ++i) ascii[i] = static_cast<uint8_t>(i);
  for (int k : {1, 7, 64, 128}) {
    // The setting moves together with the argument. At 128 the highest text byte, 127, lands on
    // 255, the last value that fits.
    s.lzmaOffset = k;
    Game::BuildSettings::Set(s);
    Bytes t = ascii;
    LZMASDK::BitOperation(t, k);
    LZMASDK::BitOperation(t, -k);
    EXPECT_EQ(t, ascii) << k;
  }
}

}  // namespace
