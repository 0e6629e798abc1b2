#include "host/net/gzip_helper.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>

#include "host/common/build_settings.h"
#include "support/test_support.h"

namespace {

// Groups a shell line so that its own redirections survive the capture that RunCommand adds.
std::string Group(const std::string& cmd) { return "{ " + cmd + "; }"; }

using Common::Utils::Bytes;
using Common::Utils::GZipHelper;
using hearth::test::ReadFile;
using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// The fixed seed gives the same text on every run. Whole words are appended, so the result can run
// a little past n but never ends inside a multi-byte character; n = 0 gives an empty string and n
// = 1 gives one word with its separator.
std::string SampleText(size_t n) {
  static const char* words[] = {"room", "pet", "sofa", "lamp", "窗", "spring", "winter", "gacha", "héllo"};
  std::mt19937 rng(11);
  std::string s;
  while (s.size() < n) {
    s += words[rng() % 9];
    s += (rng() % 10 == 0) ? "\n" : " ";
  }
  return s;
}

TEST(GZipHelper, RoundTrip) {
  for (size_t n : {0u, 1u, 100u, 70000u, 1u << 20}) {
    const std::string text = SampleText(n);
    const Bytes gz = GZipHelper::CompressString(text);
    // A gzip member has a 10-byte header and an 8-byte trailer, so even the empty text takes at
    // least 18 bytes.
    ASSERT_GE(gz.size(), 18u);
    EXPECT_EQ(gz[0], 0x1f);
    EXPECT_EQ(gz[1], 0x8b);
    EXPECT_TRUE(GZipHelper::DecompressString(gz) == text);
  }
  // No bytes at all read as empty text, while a lone 0x1f is an error in the damage test below.
  EXPECT_EQ(GZipHelper::DecompressString(Bytes{}), "");
}

TEST(GZipHelper, WhatItWritesGzipReadsAndBack) {
  TempDir tmp;
  const std::string text = SampleText(200000);
  const Bytes gz = GZipHelper::CompressString(text);
  WriteFile(tmp.path() / "ours.gz", std::string(gz.begin(), gz.end()));
  auto r = RunCommand(Group("gzip -dc '" + (tmp.path() / "ours.gz").string() + "' > '" + (tmp.path() / "plain").string() + "'"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_TRUE(ReadFile(tmp.path() / "plain") == text);

  WriteFile(tmp.path() / "theirs", text);
  r = RunCommand(Group("gzip -9 -c '" + (tmp.path() / "theirs").string() + "' > '" + (tmp.path() / "theirs.gz").string() + "'"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string theirs = ReadFile(tmp.path() / "theirs.gz");
  EXPECT_TRUE(GZipHelper::DecompressString(Bytes(theirs.begin(), theirs.end())) == text);

  // Two members one after the other (as `cat a.gz b.gz` makes) read as one text.
  const std::string both = theirs + std::string(gz.begin(), gz.end());
  EXPECT_TRUE(GZipHelper::DecompressString(Bytes(both.begin(), both.end())) == text + text);
}

TEST(GZipHelper, GarbageAndDamageAreCleanErrors) {
  const Bytes gz = GZipHelper::CompressString(SampleText(5000));
  // rfind with position 0 matches only at the start, so the message must begin with "GZip: ". An
  // exception of another type is not caught here and fails the test.
  auto expectError = [](const Bytes& b, const char* what) {
    try {
      GZipHelper::DecompressString(b);
      ADD_FAILURE() << "no error for " << what;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("GZip: ", 0), 0u) << e.what();
    }
  };
  expectError(Bytes{'h', 'e', 'l', 'l', 'o'}, "plain text");
  expectError(Bytes{0x1f}, "one byte");
  expectError(Bytes{0x1f, 0x8b, 8}, "header only");
  expectError(Bytes(gz.begin(), gz.begin() + gz.size() / 2), "half");
  expectError(Bytes(gz.begin(), gz.end() - 1), "truncated trailer");
  Bytes crc = gz;
  // The last eight bytes are the CRC (four bytes) and then the length (four bytes). Index size - 6
  // is the third CRC byte, so the length stays right and only the checksum can catch the change.
  crc[crc.size() - 6] ^= 1;
  expectError(crc, "bad crc");
  Bytes body = gz;
  body[body.size() / 2] ^= 0x55;
  expectError(body, "damaged body");
  Bytes trailing = gz;
  // The member before this byte is complete, so the error has to come from looking at what follows
  // it.
  trailing.push_back('x');
  expectError(trailing, "trailing garbage");
}

TEST(GZipHelper, DecompressedSizeIsCapped) {
  // A bomb: 64 MiB of one byte are some 64 KiB of gzip.
  const Bytes bomb = GZipHelper::CompressString(std::string(64 << 20, 'a'));
  // The packed input is itself below the 1 MiB limit, so the throw below must come from counting
  // the output, not the input.
  ASSERT_LT(bomb.size(), 1u << 20);
  EXPECT_THROW(GZipHelper::DecompressStringWithin(bomb, 1 << 20), std::runtime_error);
  // Exactly at the limit passes; one byte over fails, also when the bytes come from two members.
  Bytes two = GZipHelper::CompressString(std::string(3000, 'x'));
  const Bytes second = GZipHelper::CompressString(std::string(2000, 'y'));
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(GZipHelper::DecompressStringWithin(two, 5000).size(), 5000u);
  try {
    GZipHelper::DecompressStringWithin(two, 4999);
    ADD_FAILURE() << "no error over the limit";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("more than the limit of 4999 bytes"), std::string::npos) << e.what();
  }
  // The plain form takes the setting.
  const Game::BuildSettings saved = Game::BuildSettings::Current();
  Game::BuildSettings small = saved;
  small.gzipMaxSize = 4999;
  Game::BuildSettings::Set(small);
  // Both members together unpack to 3000 + 2000 = 5000 bytes, one more than the setting allows.
  EXPECT_THROW(GZipHelper::DecompressString(two), std::runtime_error);
  small.gzipMaxSize = 5000;
  Game::BuildSettings::Set(small);
  EXPECT_EQ(GZipHelper::DecompressString(two), std::string(3000, 'x') + std::string(2000, 'y'));
  // The settings are shared by the whole process, so later tests would see the small limit if it
  // stayed.
  Game::BuildSettings::Set(saved);
  EXPECT_EQ(saved.gzipMaxSize, 256u << 20) << "the default";
}

TEST(GZipHelper, InvalidUtf8ReadsAsReplacementCharacters) {
  const Bytes gz = GZipHelper::CompressString("ok\xff");
  // The byte 0xff cannot occur in UTF-8. It becomes U+FFFD, which is three bytes long, so three
  // bytes in give five bytes out.
  EXPECT_EQ(GZipHelper::DecompressString(gz), "ok\xEF\xBF\xBD");
}

TEST(GZipHelper, CopyToCopiesEverything) {
  const std::string text = SampleText(10000);  // several 4096-byte pieces and a partial one
  std::istringstream in(text);
  std::ostringstream out;
  GZipHelper::CopyTo(in, out);
  EXPECT_TRUE(out.str() == text);
  std::istringstream empty("");
  std::ostringstream out2;
  GZipHelper::CopyTo(empty, out2);
  EXPECT_EQ(out2.str(), "");
  std::istringstream in3(text);
  std::ostringstream bad;
  // With badbit set every write to the stream fails, and CopyTo must report that instead of
  // returning as if the copy were done.
  bad.setstate(std::ios::badbit);
  EXPECT_THROW(GZipHelper::CopyTo(in3, bad), std::runtime_error);
}

}  // namespace
