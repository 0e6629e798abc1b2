/*
 * Expands placeholders in one left-to-right pass, calling the type-erased appender of the argument
 * whose index it parsed; also holds the text form of doubles.
 */
#include "engine/core/format.h"

#include <charconv>
#include <cmath>

namespace engine::detail {

void AppendArg(std::string& out, double v) {
  if (std::isnan(v)) { out.append("NaN"); return; }
  if (std::isinf(v)) { out.append(v > 0 ? "Infinity" : "-Infinity"); return; }
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // regardless of locale: 0.1 gives "0.1".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec == std::errc()) out.append(buf, end);
}

// With the single argument 5, "{0} {{x}} {7}" becomes "5 {x} {7}": index 7 is not below count, so
// its brace is copied and the rest follows as plain text.
void FormatInto(std::string& out, std::string_view fmt, void (*const* appenders)(std::string&, const void*),
                const void* const* args, size_t count) {
  for (size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (c == '{') {
      if (i + 1 < fmt.size() && fmt[i + 1] == '{') { out.push_back('{'); ++i; continue; }
      size_t j = i + 1;
      size_t index = 0;
      bool digits = false;
      while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') { index = index * 10 + size_t(fmt[j] - '0'); ++j; digits = true; }
      if (digits && j < fmt.size() && fmt[j] == '}' && index < count) {
        appenders[index](out, args[index]);
        // Moves to the closing brace; the loop's ++i then steps past it.
        i = j;
        continue;
      }
    } else if (c == '}' && i + 1 < fmt.size() && fmt[i + 1] == '}') {
      out.push_back('}');
      ++i;
      continue;
    }
    out.push_back(c);
  }
}

}  // namespace engine::detail
