/*
 * Checks Base64 encoding and decoding from three sides: a fixed table of known pairs, random bytes
 * compared with the system's base64 command, and texts the decoder must refuse or accept. The
 * random part uses a fixed seed, so each run sees the same bytes.
 */
#include "host/common/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "support/test_support.h"

namespace {

using Common::Utils::Base64;
using Common::Utils::Bytes;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(Base64::Encode(std::string_view(plain)), coded);
    EXPECT_EQ(Base64::Decode(coded), B(plain));
  }
  // In six-bit groups these bytes are 62, 63, 63, 62, so both letters beyond the alphanumeric ones
  // appear.
  EXPECT_EQ(Base64::Encode(Bytes{0xfb, 0xff, 0xfe}), "+//+");
  EXPECT_EQ(Base64::Decode("+//+"), (Bytes{0xfb, 0xff, 0xfe}));
}

TEST(Base64, RoundTripsRandomBytesAndAgreesWithTheBase64Tool) {
  std::mt19937 rng(7);
  // Lengths 0 to 299 take in every remainder modulo 3, and so every padding form.
  for (size_t n = 0; n < 300; ++n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    EXPECT_EQ(Base64::Decode(Base64::Encode(b)), b);
  }
  hearth::test::TempDir tmp;
  Bytes b(1000);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  hearth::test::WriteFile(tmp.path() / "in", std::string(b.begin(), b.end()));
  // With -w0 the command prints one line without a final newline, so its output compares directly.
  auto r = hearth::test::RunCommand("base64 -w0 '" + (tmp.path() / "in").string() + "'");
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.output, Base64::Encode(b));
}

TEST(Base64, StrictDecodingRefusesBadInput) {
  for (const char* bad : {"Zg", "Zg=", "Zm9v\n=", " Zm9", "Zm9\v", "Zm9*", "Z===", "====", "Zg==Zg==", "Zm=v", "Zm9vY===",
                          "é===", "Zm9\0"}) {
    EXPECT_THROW(Base64::Decode(bad), std::invalid_argument) << bad;
  }
  try {
    Base64::Decode("Zm9*");
    FAIL();
  } catch (const std::invalid_argument& e) {
    // Positions count from 0: the three good letters are 0 to 2.
    EXPECT_STREQ(e.what(), "Base64: invalid character at position 3");
  }
  // White space is skipped wherever it is: a reply ends in "\n" or CRLF, long texts come in lines.
  for (const char* spaced : {"Zm9vYmFy\n", "Zm9vYmFy\r\n", "Zm9v\nYmFy", "Zm 9vY mFy", "\tZm9vYmFy "})
    EXPECT_EQ(Base64::Decode(spaced), B("foobar")) << spaced;
  EXPECT_EQ(Base64::Decode("Zg=\r\n=\n"), B("f"));
  EXPECT_EQ(Base64::Decode(" \r\n"), B(""));
  // Unused low bits of the last letter are ignored, as most decoders do.
  EXPECT_EQ(Base64::Decode("Zh=="), B("f"));
}

}  // namespace
