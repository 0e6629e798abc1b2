/*
 * Finds the first "data=" pair after the "?" and decodes its value; no such pair gives nothing, an
 * empty value an empty string.
 */
#include "serve/query_parameter.h"

namespace hearth::serve {
namespace {

// Gives -1 for a non-hex character, which the decoder tests for before it combines two digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> DataParameter(std::string_view target) {
  size_t q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    if (pair.substr(0, 5) == "data=") {
      std::string_view raw = pair.substr(5);
      std::string out;
      for (size_t i = 0; i < raw.size(); ++i) {
        // A "%" without two hex digits after it is kept as it stands: "%2B" gives "+", while "%2"
        // and "%zz" stay.
        if (raw[i] == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 && HexValue(raw[i + 2]) >= 0) {
          out.push_back(static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2])));
          i += 2;
        } else {
          out.push_back(raw[i] == '+' ? ' ' : raw[i]);
        }
      }
      return out;
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

}  // namespace hearth::serve
