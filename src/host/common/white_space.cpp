/*
 * Recognises white space in UTF-8 text by its byte sequences and trims it from both ends. The
 * lookups return the character's length in bytes, or 0 for none, so callers can use the result
 * both as a test and as a step.
 */
#include "host/common/white_space.h"

namespace Common::Utils {

size_t UnicodeSpaceAt(std::string_view t, size_t p) {
  // Bytes past the end read as 0, which matches no case, so a cut-off sequence is no white space.
  const auto b = [&](size_t k) { return p + k < t.size() ? static_cast<unsigned char>(t[p + k]) : 0u; };
  switch (b(0)) {
    case 0xC2: return b(1) == 0x85 || b(1) == 0xA0 ? 2 : 0;
    case 0xE1: return b(1) == 0x9A && b(2) == 0x80 ? 3 : 0;
    case 0xE2:
      if (b(1) == 0x80) {
        const unsigned c = b(2);
        return (c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF ? 3 : 0;
      }
      return b(1) == 0x81 && b(2) == 0x9F ? 3 : 0;
    case 0xE3: return b(1) == 0x80 && b(2) == 0x80 ? 3 : 0;
    default: return 0;
  }
}

size_t WhiteSpaceAt(std::string_view t, size_t p) {
  if (p >= t.size()) return 0;
  switch (t[p]) {
    case ' ': case '\t': case '\n': case '\v': case '\f': case '\r': return 1;
    default: return UnicodeSpaceAt(t, p);
  }
}

std::string_view TrimWhiteSpace(std::string_view text) {
  size_t begin = 0;
  while (const size_t n = WhiteSpaceAt(text, begin)) begin += n;
  // Forward to the end of the last character that is not white space: UTF-8 is not read backwards.
  size_t end = begin;
  for (size_t p = begin; p < text.size();) {
    if (const size_t n = WhiteSpaceAt(text, p)) {
      p += n;
    } else {
      ++p;
      end = p;
    }
  }
  // For " a b " begin is 1 and end is 4, giving "a b"; text of white space alone gives an empty
  // view.
  return text.substr(begin, end - begin);
}

}  // namespace Common::Utils
