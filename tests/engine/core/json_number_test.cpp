// Range-checked numbers from JSON: in range converts exactly, anything else is refused.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/json_number.h"

namespace {

using engine::JsonNumber;
using nlohmann::json;

TEST(JsonNumber, ConvertsOnlyWhatFits) {
  // One JSON text and what each integer type should make of it; nullopt means refused.
  struct Case {
    const char* text;
    std::optional<int> asInt;
    std::optional<uint32_t> asU32;
    std::optional<uint64_t> asU64;
  };
  // The test is on value, not spelling: "7.0" converts, "7.5" does not. The limits are tried from
  // just outside: 2147483648 is 2^31, one too many for int but fine for uint32_t, and 4294967296
  // is 2^32, which only uint64_t takes. Strings and booleans are refused even when they look like
  // a number.
  const Case cases[] = {
      {"7", 7, 7u, 7u},
      {"7.0", 7, 7u, 7u},
      {"7.5", std::nullopt, std::nullopt, std::nullopt},
      {"-1", -1, std::nullopt, std::nullopt},
      {"-1e12", std::nullopt, std::nullopt, std::nullopt},
      {"1e31", std::nullopt, std::nullopt, std::nullopt},
      {"2147483648", std::nullopt, 2147483648u, 2147483648u},
      {"-2147483648", INT32_MIN, std::nullopt, std::nullopt},
      {"4294967296", std::nullopt, std::nullopt, 4294967296u},
      {"18446744073709551615", std::nullopt, std::nullopt, UINT64_MAX},
      {"1.8446744073709552e19", std::nullopt, std::nullopt, std::nullopt},  // 2^64 as a float
      {"\"7\"", std::nullopt, std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const json j = json::parse(c.text);
    EXPECT_EQ(JsonNumber<int>(j), c.asInt) << c.text;
    EXPECT_EQ(JsonNumber<uint32_t>(j), c.asU32) << c.text;
    EXPECT_EQ(JsonNumber<uint64_t>(j), c.asU64) << c.text;
  }
}

TEST(JsonNumber, FloatsMustBeFiniteAndFit) {
  EXPECT_EQ(JsonNumber<float>(json::parse("1.5")), 1.5f);
  EXPECT_EQ(JsonNumber<float>(json::parse("-3")), -3.0f);
  EXPECT_EQ(JsonNumber<float>(json::parse("1e30")), 1e30f);
  // 1e39 is a valid double but lies above the largest float, about 3.4e38.
  EXPECT_FALSE(JsonNumber<float>(json::parse("1e39")));
  // JSON text has no spelling for infinity or NaN, so these values are built directly instead of
  // parsed.
  EXPECT_FALSE(JsonNumber<double>(json(std::numeric_limits<double>::infinity())));
  EXPECT_FALSE(JsonNumber<double>(json(std::nan(""))));
  // The throwing form reports a refused value as std::range_error where JsonNumber returns an
  // empty optional.
  EXPECT_THROW(engine::JsonNumberOrThrow<int>(json::parse("1e30")), std::range_error);
}

}  // namespace
