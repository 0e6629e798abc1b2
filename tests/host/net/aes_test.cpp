/*
 * Exercises AES in CBC mode through round trips, an exchange with the openssl command line in both
 * directions, and damaged input that must throw. The text calls carry Base64 while the byte calls
 * carry raw cipher text, so some tests join the two with Base64 themselves. Key and IV default to
 * the current build settings, which the openssl test passes on as hex.
 */
#include "host/net/aes.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "host/common/build_settings.h"
#include "host/common/base64.h"
#include "support/log_capture.h"
#include "support/test_support.h"

namespace {

// Groups a shell line so that its own redirections survive the capture that RunCommand adds.
std::string Group(const std::string& cmd) { return "{ " + cmd + "; }"; }

using Common::Utils::AES;
using Common::Utils::Base64;
using Common::Utils::Bytes;
using hearth::test::ReadFile;
using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;

// Writes two digits per byte, high half first, the form openssl takes after -K and -iv: "K" is
// 0x4B and gives "4b". The unsigned loop variable keeps bytes above 0x7F from turning into
// negative indexes.
std::string Hex(std::string_view s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string S(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(AES, RoundTripWithDefaultsAndOwnKeys) {
  const std::string json = R"({"appVersion":"1.2.3","platform":"Android","country":"中国"})";
  const std::string c = AES::Encrypt(json);
  EXPECT_EQ(c.size() % 4, 0u);
  EXPECT_EQ(AES::Decrypt(c), json);
  EXPECT_EQ(AES::Decrypt(c, Game::BuildSettings::Current().aesKey, "salt", Game::BuildSettings::Current().aesIv), json);
  // The key length picks the variant: 16, 24 and 32 bytes give AES-128, AES-192 and AES-256.
  for (const char* key : {"0123456789abcdef", "0123456789abcdef01234567", "0123456789abcdef0123456789abcdef"}) {
    const std::string k = AES::Encrypt("secret", key, "", "ivivivivivivivi!");
    EXPECT_EQ(AES::Decrypt(k, key, "", "ivivivivivivivi!"), "secret");
  }
  EXPECT_EQ(AES::Decrypt(AES::Encrypt("")), "");
  EXPECT_EQ(AES::EncryptToBytes(Bytes{}).size(), 16u);  // one block of padding
  // Input that fills its block exactly still gains a whole block of padding, 16 + 16 = 32.
  EXPECT_EQ(AES::EncryptToBytes(B("0123456789abcdef")).size(), 32u);
}

TEST(AES, SaltIsIgnored) {
  EXPECT_EQ(AES::Encrypt("x", "", "some salt", ""), AES::Encrypt("x"));
}

TEST(AES, OpensslReadsWhatItWritesAndBack) {
  TempDir tmp;
  const auto& s = Game::BuildSettings::Current();
  // Raw key and IV on the command line mean that openssl derives nothing from a password and
  // writes no salt header, so both sides see the bare cipher text.
  const std::string cmd = " -aes-256-cbc -K " + Hex(s.aesKey) + " -iv " + Hex(s.aesIv);
  std::mt19937 rng(1);
  // 100007 is 6250 blocks and 7 bytes, so the last block is partly padding. The fixed seed repeats
  // the same bytes in each run.
  std::string plain(100000 + 7, '\0');
  for (auto& ch : plain) ch = static_cast<char>(rng());
  const Bytes ours = AES::EncryptToBytes(B(plain));
  WriteFile(tmp.path() / "ours.bin", S(ours));
  auto r = RunCommand(Group("openssl enc -d" + cmd + " -in '" + (tmp.path() / "ours.bin").string() + "' -out '" +
                      (tmp.path() / "plain").string() + "'"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(ReadFile(tmp.path() / "plain"), plain);

  WriteFile(tmp.path() / "theirs.txt", "hello from openssl\n");
  // The options -a -A give Base64 on a single line, the text form that Decrypt reads.
  r = RunCommand(Group("openssl enc -e -a -A" + cmd + " -in '" + (tmp.path() / "theirs.txt").string() + "'"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(AES::Decrypt(r.output), "hello from openssl\n");
  r = RunCommand(Group("openssl enc -e" + cmd + " -in '" + (tmp.path() / "theirs.txt").string() + "' -out '" +
                 (tmp.path() / "theirs.bin").string() + "'"));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(S(AES::DecryptToByteByFile((tmp.path() / "theirs.bin").string())), "hello from openssl\n");

  // AES-128 with an own key.
  r = RunCommand(Group("printf 'short' | openssl enc -e -a -A -aes-128-cbc -K " + Hex("kkkkkkkkkkkkkkkk") + " -iv " +
                 Hex("iiiiiiiiiiiiiiii")));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(AES::Decrypt(r.output, "kkkkkkkkkkkkkkkk", "", "iiiiiiiiiiiiiiii"), "short");
}

TEST(AES, DecryptUndoesUrlDecodingAndTrailingNuls) {
  // Find a text whose cipher text has a "+", then turn every "+" into a space as URL decoding does.
  for (int i = 0; i < 1000; ++i) {
    // A plus turns up in Base64 only by chance, so numbered texts are tried until one cipher text
    // has it.
    const std::string plain = "payload-" + std::to_string(i);
    std::string c = AES::Encrypt(plain);
    if (c.find('+') == std::string::npos) continue;
    for (char& ch : c) {
      if (ch == '+') ch = ' ';
    }
    EXPECT_EQ(AES::Decrypt(c), plain);
    break;
  }
  const std::string withNuls = std::string("text") + std::string(5, '\0');
  // Encrypting through the byte call keeps the five NULs in the plain text, so it is Decrypt that
  // drops them.
  EXPECT_EQ(AES::Decrypt(Base64::Encode(AES::EncryptToBytes(B(withNuls)))), "text");
  EXPECT_EQ(AES::Decrypt(Base64::Encode(AES::EncryptToBytes(B("bad\xff")))), "bad\xEF\xBF\xBD");
}

TEST(AES, DecryptToByteByStringDecryptsTheTextsOwnBytes) {
  const Bytes cipher = AES::EncryptToBytes(B("abc"));
  // The string holds raw cipher bytes here, not Base64.
  EXPECT_EQ(S(AES::DecryptToByteByString(S(cipher))), "abc");
}

TEST(AES, WrongKeysAndDamagedDataAreCleanErrors) {
  const std::string c = AES::Encrypt("a secret message that is long enough");
  const Bytes raw = Base64::Decode(c);
  int paddingErrors = 0;
  for (int i = 0; i < 20; ++i) {
    // Cut to 32 bytes, this is a valid AES-256 key, so a failure comes from the padding and not
    // from the key length.
    const std::string key = "wrongkey" + std::to_string(1000000 + i) + "xxxxxxxxxxxxxxxxx";
    try {
      AES::DecryptToByte(raw, key.substr(0, 32));
    } catch (const std::runtime_error& e) {
      ++paddingErrors;
      EXPECT_NE(std::string(e.what()).find("bad padding"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find(key.substr(0, 32)), std::string::npos);
    }
  }
  EXPECT_GE(paddingErrors, 15);  // a wrong key passes the padding check about once in 256
  // Three bytes fewer leave cipher text that is no whole number of 16-byte blocks.
  EXPECT_THROW(AES::DecryptToByte(Bytes(raw.begin(), raw.end() - 3)), std::runtime_error);
  EXPECT_THROW(AES::DecryptToByte(Bytes{}), std::runtime_error);
  EXPECT_THROW(AES::Decrypt("not base64!"), std::invalid_argument);
  EXPECT_THROW(AES::Encrypt("x", "short key"), std::runtime_error);
  EXPECT_THROW(AES::Encrypt("x", "", "", "short iv"), std::runtime_error);
  EXPECT_THROW(AES::DecryptToByteByFile("/nonexistent/file"), std::system_error);
}

TEST(AES, ErrorsNeverShowTheKeys) {
  const auto& s = Game::BuildSettings::Current();
  hearth::test::LogCapture log;
  // 32 bytes are two whole blocks, so the length is acceptable and decryption itself is reached.
  const Bytes junk(32, 0x41);
  try {
    AES::DecryptToByte(junk);
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).find(s.aesKey), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find(s.aesIv), std::string::npos);
  }
  for (const auto& [type, line] : log.lines()) {
    EXPECT_EQ(line.find(s.aesKey), std::string::npos);
  }
}

}  // namespace
