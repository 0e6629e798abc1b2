/*
 * Converts colours between RGB and hue-saturation-value, and formats them as text. Both directions
 * split the hue circle into six sectors, so hue counts in sixths internally and in 0..1 outside.
 */
#include "engine/core/math/color.h"

#include <cmath>

#include "engine/core/math/string_detail.h"

namespace engine {

std::string Color::ToString() const { return "RGBA" + math_detail::FloatTuple({r, g, b, a}); }

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
  // The dominant channel picks the hue sector (0 red, 2 green, 4 blue, in sixths of the circle).
  float offset, dominant, one, two;
  // The comparisons are strict, so ties fall through to red and a grey gets hue 0.
  if (rgb.b > rgb.g && rgb.b > rgb.r) {
    offset = 4.f, dominant = rgb.b, one = rgb.r, two = rgb.g;
  } else if (rgb.g > rgb.r) {
    offset = 2.f, dominant = rgb.g, one = rgb.b, two = rgb.r;
  } else {
    offset = 0.f, dominant = rgb.r, one = rgb.g, two = rgb.b;
  }
  v = dominant;
  // Black returns here, before the division by v.
  if (v == 0.f) {
    h = 0.f;
    s = 0.f;
    return;
  }
  float diff = v - Mathf::Min(one, two);
  if (diff != 0.f) {
    s = diff / v;
    // For (0, 0.5, 1), 4 + (0 - 0.5) / 1 = 3.5, which becomes 0.583.
    h = offset + (one - two) / diff;
  } else {
    s = 0.f;
    h = offset + (one - two);
  }
  h /= 6.f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.083, wrapped to 0.917.
  if (h < 0.f) h += 1.f;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  Color out(v, v, v, 1.f);
  if (s != 0.f) {
    float scaled = Mathf::Repeat(h, 1.f) * 6.f;
    if (!(scaled >= 0.f && scaled <= 6.f)) scaled = 0.f;  // NaN or infinite hue
    int sector = static_cast<int>(std::floor(scaled));
    float t = scaled - static_cast<float>(sector);
    float p = v * (1.f - s), q = v * (1.f - s * t), u = v * (1.f - s * (1.f - t));
    // Repeat can return exactly 1, making sector 6; the modulo folds it back to red.
    switch (sector % 6) {
      case 0: out = {v, u, p}; break;
      case 1: out = {q, v, p}; break;
      case 2: out = {p, v, u}; break;
      case 3: out = {p, q, v}; break;
      case 4: out = {u, p, v}; break;
      default: out = {v, p, q}; break;
    }
  }
  if (!hdr) {
    out.r = Mathf::Clamp01(out.r);
    out.g = Mathf::Clamp01(out.g);
    out.b = Mathf::Clamp01(out.b);
  }
  return out;
}

}  // namespace engine
