/*
 * Converts float colours to bytes and formats them.
 */
#include "engine/core/math/color32.h"

#include "engine/core/math/string_detail.h"

namespace engine {

namespace {
// Clamping first keeps the cast in range: 0.5 becomes 127.5, then 128.
std::uint8_t ToByte(float f) { return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(f) * 255.f)); }
}  // namespace

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

std::string Color32::ToString() const { return "RGBA" + math_detail::IntTuple({r, g, b, a}); }

}  // namespace engine
