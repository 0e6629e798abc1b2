/*
 * Checks MD5 digests against known values and the md5sum tool, and holds OfText and OfFile to the
 * same result for the same bytes.
 */
#include "host/net/md5.h"

#include <gtest/gtest.h>

#include <random>

#include "support/test_support.h"

namespace {

using Common::Utils::MD5;

TEST(MD5, KnownDigests) {
  EXPECT_EQ(MD5::OfText(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(MD5::OfText("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5::OfText("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(MD5, FilesAgreeWithMd5sum) {
  hearth::test::TempDir tmp;
  std::mt19937 rng(3);
  // Empty, smaller and larger than one read, and more than one 1 MiB piece.
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{70000}, size_t{3 * 1024 * 1024 + 17}}) {
    std::string data(size, '\0');
    for (auto& c : data) c = static_cast<char>(rng());
    const auto file = tmp.path() / "blob";
    hearth::test::WriteFile(file, data);
    auto r = hearth::test::RunCommand("md5sum '" + file.string() + "'");
    ASSERT_EQ(r.exitCode, 0);
    // md5sum prints 32 hex digits and then the file name, so the first 32 characters are the
    // digest.
    EXPECT_EQ(MD5::OfFile(file.string()), r.output.substr(0, 32)) << size;
    EXPECT_EQ(MD5::OfText(data), r.output.substr(0, 32)) << size;
  }
  EXPECT_EQ(MD5::OfFile((tmp.path() / "missing").string()), std::nullopt);
  // A directory gives nullopt like a missing file, not an exception or the digest of empty input.
  EXPECT_EQ(MD5::OfFile(tmp.str()), std::nullopt);
}

}  // namespace
