/*
 * Turns numbers into the text the math types print. Float tuples send each element through
 * AppendFixed2, while int tuples use std::to_string.
 */
#include "engine/core/math/string_detail.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace engine::math_detail {

void AppendFixed2(std::string& out, float f) {
  if (std::isnan(f)) { out.append("NaN"); return; }
  if (std::isinf(f)) { out.append(f > 0 ? "Infinity" : "-Infinity"); return; }
  // The longest finite float needs 43 characters: a sign, 39 digits, the point and two decimals.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed, 2);
  std::string_view text(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0);
  // Tested on the text because -0.004 is not zero yet rounds to "-0.00".
  if (text == "-0.00") text = "0.00";
  out.append(text);
}

std::string FloatTuple(std::initializer_list<float> values) {
  std::string out = "(";
  bool first = true;
  for (float v : values) {
    if (!first) out.append(", ");
    first = false;
    AppendFixed2(out, v);
  }
  out.push_back(')');
  return out;
}

std::string IntTuple(std::initializer_list<int> values) {
  std::string out = "(";
  bool first = true;
  for (int v : values) {
    if (!first) out.append(", ");
    first = false;
    out.append(std::to_string(v));
  }
  out.push_back(')');
  return out;
}

}  // namespace engine::math_detail
