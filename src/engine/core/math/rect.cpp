/*
 * Formats a rectangle as its labelled corner and size, appending each number through AppendFixed2
 * so the decimals match the vector types.
 */
#include "engine/core/math/rect.h"

#include "engine/core/math/string_detail.h"

namespace engine {

std::string Rect::ToString() const {
  std::string out = "(x:";
  math_detail::AppendFixed2(out, x);
  out.append(", y:");
  math_detail::AppendFixed2(out, y);
  out.append(", width:");
  math_detail::AppendFixed2(out, width);
  out.append(", height:");
  math_detail::AppendFixed2(out, height);
  out.push_back(')');
  return out;
}

}  // namespace engine
