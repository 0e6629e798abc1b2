/*
 * Escapes text byte by byte into a quoted JSON string, appending to what the caller already has.
 */
#include "engine/core/json_quote.h"

namespace engine {

void AppendJsonQuoted(std::string& out, std::string_view text) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  // Unsigned, so UTF-8 bytes from 0x80 up do not count as negative, hence below 0x20, and are
  // copied unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

}  // namespace engine
