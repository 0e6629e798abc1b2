/*
 * Checks float colours against byte colours, HSV, interpolation and text. Conversions are tested
 * in both directions: bytes must survive the trip through floats, and HSV values must lead back to
 * the colour they came from. Color's == allows a small difference, so checks that need exact
 * equality use Equals or compare Color32 values.
 */
#include "engine/core/math/color.h"

#include <gtest/gtest.h>

#include "engine/core/format.h"
#include "engine/core/math/color32.h"

namespace {

using engine::Color;
using engine::Color32;

TEST(Color, Color32RoundTripsEveryByte) {
  for (int v = 0; v < 256; ++v) {
    auto b = static_cast<std::uint8_t>(v);
    // The channels get different values for nearly every v, so a conversion that swapped red with
    // green or alpha would show.
    Color32 c(b, static_cast<std::uint8_t>(255 - v), b, static_cast<std::uint8_t>(v / 2));
    Color f = c;
    EXPECT_EQ(Color32(f), c) << v;
    EXPECT_FLOAT_EQ(f.r, v / 255.f);
  }
}

TEST(Color, ToColor32ClampsAndRoundsHalvesToEven) {
  struct Case { float in; std::uint8_t want; };
  // Scaling is by 255 and exact halves go to the even neighbour: 0.7 × 255 = 178.5 gives 178,
  // while 0.002 × 255 = 0.51 gives 1. Values outside 0 to 1 are clamped, and NaN becomes 0.
  const Case cases[] = {
      {0.f, 0},      {1.f, 255},      {1.5f, 255},  {-0.2f, 0},   {0.5f, 128},  // 127.5 -> 128 (even)
      {0.7f, 178},   {0.002f, 1},     {0.00196f, 0},  // 0.4998 -> 0
      {0.998039f, 254},  {NAN, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Color32(Color(c.in, 0, 0, 1)).r, c.want) << c.in;
  EXPECT_EQ(Color32(Color::yellow), Color32(255, 235, 4, 255));
  EXPECT_EQ(Color32(Color::clear), Color32(0, 0, 0, 0));
}

TEST(Color, HsvConversions) {
  struct Case { Color rgb; float h, s, v; };
  // For the last row the largest channel is 0.4 and the smallest 0.2, so v = 0.4 and s = 0.2 / 0.4
  // = 0.5. Green leads, so h = 1/3 + (0.3 - 0.2) / 0.2 / 6 = 5/12. Greys have no hue and report 0.
  const Case cases[] = {
      {Color::red, 0, 1, 1},          {Color::green, 1.f / 3, 1, 1},   {Color::blue, 2.f / 3, 1, 1},
      {Color::cyan, 0.5f, 1, 1},      {Color::magenta, 5.f / 6, 1, 1},
      // One colour inside each sixth of the hue circle.
      {Color(1, 0.5f, 0), 1.f / 12, 1, 1}, {Color(0.5f, 1, 0), 3.f / 12, 1, 1}, {Color(0, 1, 0.5f), 5.f / 12, 1, 1},
      {Color(0, 0.5f, 1), 7.f / 12, 1, 1}, {Color(0.5f, 0, 1), 9.f / 12, 1, 1}, {Color(1, 0, 0.5f), 11.f / 12, 1, 1},
      {Color(0.5f, 0.5f, 0.5f), 0, 0, 0.5f}, {Color::black, 0, 0, 0},
      {Color(0.2f, 0.4f, 0.3f), 5.f / 12, 0.5f, 0.4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rgb.ToString());
    float h, s, v;
    Color::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-6f);
    EXPECT_NEAR(s, c.s, 1e-6f);
    EXPECT_NEAR(v, c.v, 1e-6f);
    // HSV carries no alpha, so the way back gives 1.
    EXPECT_TRUE(Color::HSVToRGB(h, s, v) == Color(c.rgb.r, c.rgb.g, c.rgb.b, 1));
  }
  EXPECT_TRUE(Color::HSVToRGB(1, 1, 1) == Color::red);       // hue wraps
  EXPECT_TRUE(Color::HSVToRGB(-0.5f, 1, 1) == Color::cyan);
  // A value of 2 is kept by default: red is 2 and the others 2 × (1 - 0.5) = 1. With false as the
  // last argument the result is clamped to 1 per channel.
  EXPECT_TRUE(Color::HSVToRGB(0, 0.5f, 2) == Color(2, 1, 1));
  EXPECT_TRUE(Color::HSVToRGB(0, 0.5f, 2, false) == Color(1, 1, 1));
  EXPECT_TRUE(Color::HSVToRGB(0.3f, 0, 3, false) == Color::white);
}

TEST(Color, ArithmeticLerpAndText) {
  EXPECT_TRUE(Color::Lerp(Color::black, Color::white, 0.25f) == Color(0.25f, 0.25f, 0.25f, 1));
  EXPECT_TRUE(Color::Lerp(Color::clear, Color::red, 2) == Color::red);
  // From clear, twice (0.5, 0, 0, 0.5) is (1, 0, 0, 1). The clamped Lerp above stops at its end
  // colour instead.
  EXPECT_TRUE(Color::LerpUnclamped(Color::clear, Color(0.5f, 0, 0, 0.5f), 2) == Color::red);
  EXPECT_TRUE(Color::white * Color(0.5f, 0.25f, 1, 0) == Color(0.5f, 0.25f, 1, 0));
  // A gap of 5e-6 is within the tolerance of ==, but not of Equals.
  EXPECT_TRUE(Color(0.1f, 0.2f, 0.3f) == Color(0.1f, 0.2f, 0.3f + 5e-6f));
  EXPECT_FALSE(Color(0.1f, 0.2f, 0.3f).Equals(Color(0.1f, 0.2f, 0.3f + 5e-6f)));
  EXPECT_FALSE(Color::red == Color(1, 0, 0, 0.99f));
  EXPECT_NEAR(Color::white.grayscale(), 1.f, 1e-6f);
  EXPECT_NEAR(Color::green.grayscale(), 0.587f, 1e-6f);
  EXPECT_FLOAT_EQ(Color(0.2f, 3, 1).maxColorComponent(), 3.f);
  // The default colour has alpha 0, while the three-argument constructor sets alpha to 1.
  EXPECT_TRUE(Color().Equals(Color::clear));
  EXPECT_EQ(Color(1, 2, 3).a, 1.f);
  EXPECT_EQ(Color::red.ToString(), "RGBA(1.00, 0.00, 0.00, 1.00)");
  EXPECT_EQ(engine::Format("{0}", Color32(255, 128, 0, 7)), "RGBA(255, 128, 0, 7)");
}

}  // namespace
