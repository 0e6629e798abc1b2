/*
 * Checks, repairs and measures UTF-8 with one shared scanner. Scan judges the sequence at a
 * position and gives either its length or the length of the broken part, and the public functions
 * step through the text by that result.
 */
#include "host/common/utf8.h"

#include <cstdint>

namespace Common::Utils::Utf8 {
namespace {

// Returns the length of a well-formed sequence at pos, or 0 with `bad` set to the length of the maximal
// ill-formed subpart (at least 1).
size_t Scan(std::string_view s, size_t pos, size_t& bad) {
  // Reads the first byte unchecked, so pos must lie inside s.
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t c = b(pos);
  bad = 1;
  if (c < 0x80) return 1;
  size_t need;
  // Bounds for the second byte alone: E0 and F0 raise the lower one against overlong forms, ED
  // lowers the upper one against surrogates, F4 against values above U+10FFFF.
  uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (pos + k >= s.size()) {
      bad = k;
      return 0;
    }
    const uint8_t x = b(pos + k);
    const uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (x < l || x > h) {
      // The offending byte is not counted, as it may start a new sequence: in E2 82 41 bad is 2
      // and 41 is read next.
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

}  // namespace

bool IsValid(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // Fast path over ASCII, eight bytes at a time.
    while (i + 8 <= s.size()) {
      uint64_t w;
      __builtin_memcpy(&w, s.data() + i, 8);
      // A set high bit marks a non-ASCII byte somewhere in the eight; Scan then takes over for one
      // sequence.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= s.size()) break;
    size_t bad;
    const size_t n = Scan(s, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string Decode(std::string_view s) {
  if (IsValid(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 16);
  size_t i = 0;
  while (i < s.size()) {
    size_t bad;
    const size_t n = Scan(s, i, bad);
    if (n > 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      // bad is at least 1, so the loop moves on.
      i += bad;
    }
  }
  return out;
}

size_t SequenceLength(std::string_view s, size_t pos) {
  if (pos >= s.size()) return 0;
  size_t bad;
  const size_t n = Scan(s, pos, bad);
  return n > 0 ? n : bad;
}

size_t CodePointCount(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += SequenceLength(s, i)) ++count;
  return count;
}

}  // namespace Common::Utils::Utf8
