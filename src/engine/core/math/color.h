#pragma once
// An RGBA colour of floats, nominally 0..1 (values above 1 are allowed for HDR).
#include <string>

#include "engine/core/math/mathf.h"

namespace engine {

struct Color {
  float r = 0.f;
  float g = 0.f;
  float b = 0.f;
  float a = 0.f;

  constexpr Color() = default;
  constexpr Color(float r, float g, float b, float a = 1.f) : r(r), g(g), b(b), a(a) {}

  // yellow is (1, 0.92, 0.016), the value a typical engine uses; gray and grey are the same.
  static const Color red, green, blue, white, black, yellow, cyan, magenta, gray, grey, clear;

  // Perceived brightness (Rec. 601 weights).
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  // Exact component comparison (== is approximate).
  constexpr bool Equals(Color o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  // "RGBA(1.00, 0.00, 0.00, 1.00)".
  std::string ToString() const;

  static constexpr Color LerpUnclamped(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  static constexpr Color Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  // Hue, saturation and value, each 0..1 (hue 0 is red, 1/3 green, 2/3 blue); alpha is ignored.
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  // The opaque colour of hue h (wrapped into 0..1), saturation s and value v. Without hdr the result is
  // clamped to 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);

  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  // Component-wise product (tinting).
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
  friend constexpr Color operator*(float d, Color x) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
  friend constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
  // Equal when the colours as 4-vectors are closer than 1e-5.
  friend constexpr bool operator==(Color x, Color y) {
    float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
    return dr * dr + dg * dg + db * db + da * da < 1e-5f * 1e-5f;
  }
};

inline constexpr Color Color::red{1.f, 0.f, 0.f, 1.f};
inline constexpr Color Color::green{0.f, 1.f, 0.f, 1.f};
inline constexpr Color Color::blue{0.f, 0.f, 1.f, 1.f};
inline constexpr Color Color::white{1.f, 1.f, 1.f, 1.f};
inline constexpr Color Color::black{0.f, 0.f, 0.f, 1.f};
inline constexpr Color Color::yellow{1.f, 0.921568632f, 0.0156862754f, 1.f};
inline constexpr Color Color::cyan{0.f, 1.f, 1.f, 1.f};
inline constexpr Color Color::magenta{1.f, 0.f, 1.f, 1.f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.f};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1.f};
inline constexpr Color Color::clear{0.f, 0.f, 0.f, 0.f};

}  // namespace engine
