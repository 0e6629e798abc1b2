#pragma once
// An RGBA colour of bytes, 0..255 per channel: the form pixels are stored in.
#include <cstdint>
#include <string>

#include "engine/core/math/color.h"

namespace engine {

struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) : r(r), g(g), b(b), a(a) {}
  // Each channel clamped to 0..1, scaled by 255 and rounded (halves to even). Lossy, hence explicit.
  explicit Color32(Color c);
  // Each channel divided by 255; converting back gives the same bytes.
  constexpr operator Color() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }

  // "RGBA(255, 0, 0, 255)".
  std::string ToString() const;

  friend constexpr bool operator==(Color32 x, Color32 y) = default;
};

}  // namespace engine
