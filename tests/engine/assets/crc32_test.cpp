// The CRC-32 every bundle, catalog and cached download is checked with: the same numbers as zlib for
// every length, start and running value, and combined runs equal to one run.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "engine/assets/crc32.h"

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(rng());
  return out;
}

uint32_t Zlib(std::string_view b, uint32_t crc) {
  return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size())));
}

TEST(Crc32, MatchesZlibForEveryLengthStartAndRunningValue) {
  const std::string bytes = RandomBytes((1u << 20) + 64, 7);
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 260; ++n) lengths.push_back(n);
  for (size_t n : {1023u, 1024u, 4103u, 65549u, 1u << 20}) lengths.push_back(n);
  for (size_t start = 0; start < 4; ++start)
    for (size_t n : lengths)
      for (uint32_t running : {0u, 0xdeadbeefu}) {
        const std::string_view piece = std::string_view(bytes).substr(start, n);
        ASSERT_EQ(engine::Crc32(piece, running), Zlib(piece, running))
            << "length " << n << ", start " << start << ", running " << running;
      }
}

TEST(Crc32, CombinedRunsEqualOneRun) {
  const std::string a = RandomBytes(1000, 1), b = RandomBytes(70000, 2);
  EXPECT_EQ(engine::Crc32Combine(engine::Crc32(a), engine::Crc32(b), b.size()), engine::Crc32(a + b));
  EXPECT_EQ(engine::Crc32Combine(engine::Crc32(a), 0, 0), engine::Crc32(a));
}

}  // namespace
